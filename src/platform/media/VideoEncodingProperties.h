// The encoding properties of a video stream: frame size, format and extra properties.
#pragma once

#include "platform/media/IMediaEncodingProperties.h"

#include <cstdint>

namespace vek::media {

class VideoEncodingProperties final : public IMediaEncodingProperties {
public:
    VideoEncodingProperties() = default;
    VideoEncodingProperties(uint32_t width, uint32_t height, std::string subtype,
                            uint32_t framesPerSecond = 0)
        : _width(width), _height(height), _framesPerSecond(framesPerSecond), _subtype(std::move(subtype)) {}

    std::string Type() const override { return "Video"; }
    const std::string& Subtype() const override { return _subtype; }
    void Subtype(std::string subtype) override { _subtype = std::move(subtype); }
    foundation::MediaPropertySet& Properties() override { return _properties; }

    uint32_t Width() const { return _width; }
    void Width(uint32_t width) { _width = width; }
    uint32_t Height() const { return _height; }
    void Height(uint32_t height) { _height = height; }
    // Frames per second; 0 when the device chooses.
    uint32_t FrameRate() const { return _framesPerSecond; }
    void FrameRate(uint32_t framesPerSecond) { _framesPerSecond = framesPerSecond; }

private:
    uint32_t _width = 0;
    uint32_t _height = 0;
    uint32_t _framesPerSecond = 0;
    std::string _subtype;
    foundation::MediaPropertySet _properties;
};

} // namespace vek::media
