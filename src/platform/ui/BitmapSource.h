// A decoded bitmap: set from an encoded image stream, read by the renderer as RGBA pixels.
#pragma once

#include "platform/foundation/Task.h"
#include "platform/storage/RandomAccessStream.h"
#include "platform/ui/ImageSource.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vek::ui {

class BitmapSource : public ImageSource {
public:
    // Reads the whole stream (from its start) and decodes it. Data that is not a decodable image
    // fails with PlatformError(InvalidArgument) and leaves the source as it was.
    foundation::Task<void> SetSourceAsync(std::shared_ptr<storage::IRandomAccessStream> stream);

    virtual int32_t PixelWidth() const { return _width; }
    virtual int32_t PixelHeight() const { return _height; }
    // Row-major RGBA, 4 bytes per pixel; null until pixels are known.
    std::shared_ptr<const std::vector<uint8_t>> Pixels() const { return _pixels; }
    // Grows with every change of the pixels, so a renderer knows when to upload again.
    uint64_t Generation() const { return _generation; }

    // Sets decoded pixels directly (the renderer after loading a file, or tests). `rgba` must hold
    // width * height * 4 bytes (InvalidArgument otherwise); empty `rgba` records only the size.
    void SetPixels(int32_t width, int32_t height, std::vector<uint8_t> rgba);

    std::string TypeName() const override { return "BitmapSource"; }

private:
    int32_t _width = 0;
    int32_t _height = 0;
    std::shared_ptr<const std::vector<uint8_t>> _pixels;
    uint64_t _generation = 0;
};

} // namespace vek::ui
