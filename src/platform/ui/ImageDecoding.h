// Internal: turns encoded image bytes into RGBA pixels for BitmapSource, and reads image sizes
// from file headers. The one place to switch to the imaging room's decoder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace vek::ui::detail {

struct DecodedImage {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Rgba; // empty when only the size could be read
};

// Throws PlatformError(InvalidArgument) for bytes that are not a decodable image.
DecodedImage DecodeImage(std::span<const uint8_t> bytes);

// Width and height from a PNG or JPEG header; nullopt when the bytes are neither.
std::optional<std::pair<int32_t, int32_t>> ProbeImageSize(std::span<const uint8_t> bytes);
std::optional<std::pair<int32_t, int32_t>> ProbeImageFileSize(const std::filesystem::path& path);

} // namespace vek::ui::detail
