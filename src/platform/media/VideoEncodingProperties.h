// The encoding properties of a video stream: frame size, format and extra properties.
#pragma once

#include "platform/media/FramedEncodingProperties.h"

namespace vek::media {

class VideoEncodingProperties final : public FramedEncodingProperties {
public:
    VideoEncodingProperties() = default;
    VideoEncodingProperties(uint32_t width, uint32_t height, std::string subtype,
                            uint32_t framesPerSecond = 0)
        : FramedEncodingProperties(width, height, std::move(subtype)), _framesPerSecond(framesPerSecond) {}

    std::string Type() const override { return "Video"; }

    // Frames per second; 0 when the device chooses.
    uint32_t FrameRate() const { return _framesPerSecond; }
    void FrameRate(uint32_t framesPerSecond) { _framesPerSecond = framesPerSecond; }

private:
    uint32_t _framesPerSecond = 0;
};

} // namespace vek::media
