// The encoding properties of a still image (a photo capture's format).
#pragma once

#include "platform/media/IMediaEncodingProperties.h"

#include <cstdint>
#include <memory>

namespace vek::media {

class ImageEncodingProperties final : public IMediaEncodingProperties {
public:
    // JPEG at the camera's full photo resolution (Width and Height 0: the camera's own).
    static std::shared_ptr<ImageEncodingProperties> CreateJpeg() {
        auto properties = std::make_shared<ImageEncodingProperties>();
        properties->_subtype = "JPEG";
        return properties;
    }

    std::string Type() const override { return "Image"; }
    const std::string& Subtype() const override { return _subtype; }
    void Subtype(std::string subtype) override { _subtype = std::move(subtype); }
    foundation::MediaPropertySet& Properties() override { return _properties; }

    uint32_t Width() const { return _width; }
    void Width(uint32_t width) { _width = width; }
    uint32_t Height() const { return _height; }
    void Height(uint32_t height) { _height = height; }

private:
    uint32_t _width = 0;
    uint32_t _height = 0;
    std::string _subtype;
    foundation::MediaPropertySet _properties;
};

} // namespace vek::media
