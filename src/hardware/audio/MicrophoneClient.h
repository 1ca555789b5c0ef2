// What a microphone calls back into: its sound, and the end of it when the device fails.
#pragma once

#include "hardware/audio/AudioBlock.h"

#include <string>

namespace vek::hardware {

// Callbacks come from the microphone's own thread (or from the thread that drives a manually
// paced one); an implementation must not block them for long.
class MicrophoneClient {
public:
    virtual ~MicrophoneClient() = default;
    virtual void OnAudio(const AudioBlockPtr& block) = 0;
    // The device stopped delivering for good; `reason` says why in a few words. No OnAudio follows.
    virtual void OnMicrophoneFailed(const std::string& reason) = 0;
};

} // namespace vek::hardware
