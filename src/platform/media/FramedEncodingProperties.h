// The part of image and video encoding properties that both share: a format, a picture size and
// the extra property set.
#pragma once

#include "platform/media/IMediaEncodingProperties.h"

#include <cstdint>
#include <string>

namespace vek::media {

class FramedEncodingProperties : public IMediaEncodingProperties {
public:
    const std::string& Subtype() const override { return _subtype; }
    void Subtype(std::string subtype) override { _subtype = std::move(subtype); }
    foundation::MediaPropertySet& Properties() override { return _properties; }

    uint32_t Width() const { return _width; }
    void Width(uint32_t width) { _width = width; }
    uint32_t Height() const { return _height; }
    void Height(uint32_t height) { _height = height; }

protected:
    FramedEncodingProperties() = default;
    FramedEncodingProperties(uint32_t width, uint32_t height, std::string subtype)
        : _width(width), _height(height), _subtype(std::move(subtype)) {}

private:
    uint32_t _width = 0;
    uint32_t _height = 0;
    std::string _subtype;
    foundation::MediaPropertySet _properties;
};

} // namespace vek::media
