// The system's microphone through GStreamer: the default Audio/Source of the process's device
// monitor (a PipeWire or PulseAudio source, or an ALSA device), converted to 48 kHz float and
// stamped on the steady clock from the origin the host sets (the simulated cameras' epoch), so
// that its sound sits on the cameras' timeline.
#pragma once

#include "hardware/audio/MicrophoneDevice.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

namespace vek::hardware::gst {

class GstMicrophone final : public MicrophoneDevice {
public:
    // `deviceId`: a device of the monitor (its MediaDevice::Id), or empty for the default one,
    // chosen afresh at every start.
    explicit GstMicrophone(std::string deviceId = {},
                           std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now());
    ~GstMicrophone() override;

    // True when the device monitor lists a microphone now.
    static bool SystemHasMicrophone();

    const std::string& Id() const override { return _id; }
    const std::string& DisplayName() const override { return _displayName; }
    // What the device gives: 2 when its caps offer two channels or more, else 1.
    int Channels() const override;
    // Waits at most about 3 s for the device's first sound; throws General saying why when there
    // is none (no device, a device that cannot be opened, a stream that does not start).
    void Start(std::weak_ptr<MicrophoneClient> client) override;
    void Stop() override;

    // Where timestamps count from.
    void SetOrigin(std::chrono::steady_clock::time_point origin);

private:
    struct Stream;
    std::string _wantedId;
    std::string _id = "system-microphone";
    std::string _displayName = "System microphone";
    std::chrono::steady_clock::time_point _origin;
    mutable std::mutex _mutex;
    std::unique_ptr<Stream> _stream;
};

} // namespace vek::hardware::gst
