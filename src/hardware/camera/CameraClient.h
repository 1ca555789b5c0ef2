// What a camera calls back into: the frames of its running streams and its failure events.
#pragma once

#include "hardware/VideoFrame.h"

#include <cstdint>
#include <string>

namespace vek::hardware {

// Callbacks come from the camera's own threads (or from the thread that drives a manually paced
// camera); an implementation must not block them for long.
class CameraClient {
public:
    virtual ~CameraClient() = default;
    virtual void OnPreviewFrame(const VideoFramePtr& frame) = 0;
    virtual void OnRecordFrame(const VideoFramePtr& frame) = 0;
    virtual void OnFailed(uint32_t code, const std::string& message) = 0;
    virtual void OnRecordLimitationExceeded() = 0;
};

} // namespace vek::hardware
