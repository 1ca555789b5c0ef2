// The microphone that recordings take their sound from (at most one), or why there is none.
#pragma once

#include "hardware/audio/MicrophoneDevice.h"

#include <memory>
#include <mutex>
#include <string>

namespace vek::hardware {

class MicrophoneRegistry {
public:
    static MicrophoneRegistry& Instance();

    // `reasonWhenNone` is what a recording without sound tells the user when `microphone` is null
    // (empty: say nothing, the user chose no sound).
    void SetMicrophone(std::shared_ptr<MicrophoneDevice> microphone, std::string reasonWhenNone = {});
    std::shared_ptr<MicrophoneDevice> Microphone() const;
    std::string ReasonWhenNone() const;

    // Back to no microphone, with the default reason (for tests and the end of a session).
    void Reset();

private:
    mutable std::mutex _mutex;
    std::shared_ptr<MicrophoneDevice> _microphone;
    std::string _reason = "no microphone found";
};

} // namespace vek::hardware
