// The hook through which the media service decodes the first frame of a video for its thumbnail
// (the storage service itself knows no video codec).
#pragma once

#include "hardware/VideoFrame.h"

#include <functional>
#include <optional>
#include <string>

namespace vek::storage {

struct VideoFirstFrame {
    hardware::VideoFramePtr Frame;
    int RotationDegrees = 0; // clockwise turn that displays the frame upright
};

// Returns the first frame of the video at `path`, or nullopt when it has none that decodes.
// Called on an executor thread.
using VideoFrameDecoder = std::function<std::optional<VideoFirstFrame>(const std::string& path)>;

// Installs the decoder (an empty function removes it: videos then have no thumbnail). Thread-safe.
void SetVideoFrameDecoder(VideoFrameDecoder decoder);
VideoFrameDecoder GetVideoFrameDecoder();

} // namespace vek::storage
