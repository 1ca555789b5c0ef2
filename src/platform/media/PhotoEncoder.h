// Encodes a captured frame as the photo's JPEG (through the imaging room's camera encoder).
#pragma once

#include "hardware/VideoFrame.h"
#include "platform/foundation/DateTime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vek::media::detail {

inline constexpr int PhotoJpegQuality = 90;

// What the photo's EXIF data says of the camera and the moment of the capture.
struct PhotoMetadata {
    std::string Make;
    std::string Model;
    std::optional<foundation::LocalDateTime> TakenAt;
};

std::vector<uint8_t> EncodePhoto(const hardware::VideoFrame& frame, const PhotoMetadata& metadata = {});

} // namespace vek::media::detail
