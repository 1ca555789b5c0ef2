// Decoding of JPEG data into RGBA pixels for display.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vek::imaging {

struct DecodedImage {
    int Width, Height;
    std::vector<uint8_t> Rgba; // Width * Height * 4 bytes, rows top to bottom
};

// Decodes a JPEG as stored (the orientation tag is not applied). `maxEdge` 0 decodes at full size;
// otherwise the smallest DCT scale that keeps the longer edge >= maxEdge (or full size when even
// that is smaller). nullopt for undecodable data or data beyond the limits of ImageLimits.h.
std::optional<DecodedImage> DecodeJpegToRgba(std::span<const uint8_t> jpeg, int maxEdge = 0);

} // namespace vek::imaging
