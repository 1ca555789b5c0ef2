/*
 * Holds one process-wide slot for the microphone in use and the text to show when it is empty; one
 * mutex guards both, so a change replaces the pair together.
 */
#include "hardware/audio/MicrophoneRegistry.h"

namespace vek::hardware {

MicrophoneRegistry& MicrophoneRegistry::Instance() {
    static MicrophoneRegistry registry;
    return registry;
}

void MicrophoneRegistry::SetMicrophone(std::shared_ptr<MicrophoneDevice> microphone,
                                       std::string reasonWhenNone) {
    std::lock_guard lock(_mutex);
    _microphone = std::move(microphone);
    _reason = std::move(reasonWhenNone);
}

// The returned shared_ptr keeps the device alive for its caller even if Reset empties the slot
// meanwhile.
std::shared_ptr<MicrophoneDevice> MicrophoneRegistry::Microphone() const {
    std::lock_guard lock(_mutex);
    return _microphone;
}

std::string MicrophoneRegistry::ReasonWhenNone() const {
    std::lock_guard lock(_mutex);
    return _reason;
}

void MicrophoneRegistry::Reset() {
    std::lock_guard lock(_mutex);
    _microphone.reset();
    _reason = "no microphone found";
}

} // namespace vek::hardware
