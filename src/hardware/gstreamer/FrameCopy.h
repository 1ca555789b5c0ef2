// Copying an I420 picture whose rows may carry padding (a stride wider than the picture) into the
// packed frame the rest of the house takes.
#pragma once

#include "hardware/VideoFrame.h"

#include <array>
#include <cstdint>

namespace vek::hardware::gst {

struct PlaneView {
    const uint8_t* Data = nullptr;
    int Stride = 0; // bytes from one row to the next, at least the row's width
};

// A packed copy of a `width` x `height` I420 picture (both even). Throws InvalidArgument when a
// stride is shorter than its plane's row.
std::shared_ptr<VideoFrame> CopyI420(int width, int height, const std::array<PlaneView, 3>& planes);

} // namespace vek::hardware::gst
