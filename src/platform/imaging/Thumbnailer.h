// Small upright JPEG thumbnails of photos and of camera frames.
#pragma once

#include "platform/imaging/YuvPlanes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vek::imaging {

// A JPEG thumbnail whose longer edge is about `targetEdge` (never larger than the image), turned
// upright by the EXIF orientation tag. Uses the embedded EXIF preview when it is large enough, else
// decodes at a reduced DCT scale. nullopt for data that is not a decodable JPEG or that exceeds the
// decoding limits (see ImageLimits.h; a progressive image without a preview has a lower one), and
// for a targetEdge outside 1..4096.
std::optional<std::vector<uint8_t>> MakeJpegThumbnail(std::span<const uint8_t> jpeg, int targetEdge);

// A JPEG thumbnail of a frame, turned clockwise by `rotationDegrees` (a multiple of 90). Throws
// PlatformError(InvalidArgument) for an empty frame, a bad edge or a rotation that is not a
// multiple of 90.
std::vector<uint8_t> MakeFrameThumbnail(const YuvPlanes& frame, int rotationDegrees /*clockwise*/,
                                        int targetEdge);

} // namespace vek::imaging
