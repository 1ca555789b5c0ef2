// Encodes a captured frame as the photo's JPEG (through the imaging room's camera encoder).
#pragma once

#include "hardware/VideoFrame.h"

#include <cstdint>
#include <vector>

namespace vek::media::detail {

inline constexpr int PhotoJpegQuality = 90;

std::vector<uint8_t> EncodePhoto(const hardware::VideoFrame& frame);

} // namespace vek::media::detail
