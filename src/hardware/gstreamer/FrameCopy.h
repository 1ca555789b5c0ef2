// Filling the packed I420 frames the rest of the house takes from a camera's pictures: a copy of
// an I420 picture whose rows may carry padding (a stride wider than the picture), and the
// conversion of the common webcam format YUY2. Frames come from a pool, so a stream reuses its
// few frames' memory instead of mapping fresh pages for every frame.
#pragma once

#include "hardware/VideoFrame.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace vek::hardware::gst {

struct PlaneView {
    const uint8_t* Data = nullptr;
    int Stride = 0; // bytes from one row to the next, at least the row's width
};

// A packed copy of a `width` x `height` I420 picture (both even). Throws InvalidArgument when a
// stride is shorter than its plane's row.
std::shared_ptr<VideoFrame> CopyI420(int width, int height, const std::array<PlaneView, 3>& planes);
// The same into `frame` (its size is the picture's).
void CopyI420Into(VideoFrame& frame, const std::array<PlaneView, 3>& planes);

// Converts a YUY2 picture (Y0 U Y1 V for each pair of pixels) of the frame's size into `frame`:
// luma as it is, each chroma sample the rounded mean of the two rows it covers. Throws
// InvalidArgument for odd sides or a stride shorter than a row.
void ConvertYuy2Into(VideoFrame& frame, const PlaneView& packed);

// Frames of one size whose storage goes back to the pool when their last holder lets them go;
// the pool keeps a few and lets the rest go.
class FramePool : public std::enable_shared_from_this<FramePool> {
public:
    std::shared_ptr<VideoFrame> Take(int width, int height);
    size_t FreeFrames() const;

private:
    void Give(std::unique_ptr<VideoFrame> frame);

    mutable std::mutex _mutex;
    std::vector<std::unique_ptr<VideoFrame>> _free;
};

} // namespace vek::hardware::gst
