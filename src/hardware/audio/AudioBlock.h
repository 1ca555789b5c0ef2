// A run of sound from a microphone: 32-bit float samples at 48 kHz, interleaved by channel, the
// format the AAC encoder takes after a plain deinterleave.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace vek::hardware {

// Every microphone delivers this rate; a device with another rate is resampled by its driver.
inline constexpr int AudioSampleRate = 48000;

struct AudioBlock {
    int Channels = 1;           // 1 (mono) or 2 (stereo)
    std::vector<float> Samples; // Frames() * Channels values in [-1, 1]
    // Capture time of the first sample, on the same clock as the cameras' frame timestamps.
    int64_t TimestampUs = 0;

    size_t Frames() const { return Channels > 0 ? Samples.size() / static_cast<size_t>(Channels) : 0; }
};

using AudioBlockPtr = std::shared_ptr<const AudioBlock>;

} // namespace vek::hardware
