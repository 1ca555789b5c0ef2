// The encoding properties of a still image (a photo capture's format).
#pragma once

#include "platform/media/FramedEncodingProperties.h"

#include <memory>

namespace vek::media {

class ImageEncodingProperties final : public FramedEncodingProperties {
public:
    // JPEG at the camera's full photo resolution (Width and Height 0: the camera's own).
    static std::shared_ptr<ImageEncodingProperties> CreateJpeg() {
        auto properties = std::make_shared<ImageEncodingProperties>();
        properties->Subtype("JPEG");
        return properties;
    }

    std::string Type() const override { return "Image"; }
};

} // namespace vek::media
