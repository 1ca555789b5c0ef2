// The microphone port: what a recording asks of a sound source. The simulated microphone
// implements it, and so does the system's microphone (through GStreamer); a device plugs in by
// delivering 48 kHz float blocks stamped on the cameras' clock.
#pragma once

#include "hardware/audio/MicrophoneClient.h"

#include <memory>
#include <string>

namespace vek::hardware {

class MicrophoneDevice {
public:
    virtual ~MicrophoneDevice() = default;

    virtual const std::string& Id() const = 0;
    virtual const std::string& DisplayName() const = 0;
    // 1 or 2: the blocks' channel count, known before Start.
    virtual int Channels() const = 0;

    // Starts delivering to `client` until Stop. May block briefly while the device gets going;
    // throws foundation::PlatformError when it cannot (the text says why). A microphone serves one
    // client at a time: starting a running one fails with InvalidState.
    virtual void Start(std::weak_ptr<MicrophoneClient> client) = 0;
    // Stops delivering; no callback runs once it returns (unless called from inside one).
    // Harmless when not running.
    virtual void Stop() = 0;
};

} // namespace vek::hardware
