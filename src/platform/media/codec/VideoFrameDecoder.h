// Decodes the first picture of a video file (for video thumbnails), as an I420 frame and the turn
// that shows it upright.
#pragma once

#include "hardware/VideoFrame.h"

#include <optional>
#include <string>

namespace vek::media {

struct DecodedVideoFrame {
    hardware::VideoFramePtr Frame;
    int RotationDegrees = 0; // clockwise turn to show it upright (0, 90, 180 or 270), from the display matrix
};

// nullopt for a file that is not a readable video (missing, empty, truncated, malformed, no video
// stream) or whose picture is larger than 8192 pixels on a side. Never hangs: the work is bounded.
std::optional<DecodedVideoFrame> DecodeFirstVideoFrame(const std::string& path);

} // namespace vek::media
