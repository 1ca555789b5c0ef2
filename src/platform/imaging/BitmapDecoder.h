// A decoder over one encoded image read from a stream; the source of a transcoding encoder.
#pragma once

#include "platform/foundation/Task.h"
#include "platform/storage/RandomAccessStream.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vek::imaging {

class BitmapDecoder {
    struct Token {};

public:
    // The largest encoded image a decoder reads into memory.
    static constexpr uint64_t MaxEncodedBytes = 512ull << 20;

    // Reads the whole encoded image from the stream's start, whatever the stream's position, and
    // checks that it is a decodable JPEG within the decoding limits; fails with
    // PlatformError(InvalidArgument) otherwise. Nothing is decoded yet.
    static foundation::Task<std::shared_ptr<BitmapDecoder>>
    CreateAsync(std::shared_ptr<storage::IRandomAccessStream> stream);

    BitmapDecoder(Token, std::shared_ptr<const std::vector<uint8_t>> encoded, uint32_t width,
                  uint32_t height);

    uint32_t PixelWidth() const noexcept { return _width; }
    uint32_t PixelHeight() const noexcept { return _height; }
    // The encoded image as read from the stream.
    const std::shared_ptr<const std::vector<uint8_t>>& EncodedData() const noexcept { return _encoded; }

private:
    std::shared_ptr<const std::vector<uint8_t>> _encoded;
    uint32_t _width;
    uint32_t _height;
};

} // namespace vek::imaging
