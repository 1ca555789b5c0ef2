#include "hardware/gstreamer/FrameCopy.h"

#include "platform/foundation/PlatformError.h"

#include <cstring>

namespace vek::hardware::gst {

std::shared_ptr<VideoFrame> CopyI420(int width, int height, const std::array<PlaneView, 3>& planes) {
    if (width <= 0 || height <= 0 || (width | height) & 1) {
        foundation::Throw(foundation::ErrorKind::InvalidArgument, "an I420 frame needs even, positive sides");
    }
    auto frame = VideoFrame::Allocate(width, height);
    uint8_t* targets[3] = {frame->Y(), frame->U(), frame->V()};
    for (int p = 0; p < 3; ++p) {
        int rowBytes = p == 0 ? width : width / 2;
        int rows = p == 0 ? height : height / 2;
        const PlaneView& plane = planes[static_cast<size_t>(p)];
        if (!plane.Data || plane.Stride < rowBytes) {
            foundation::Throw(foundation::ErrorKind::InvalidArgument,
                              "an I420 plane is shorter than its rows");
        }
        if (plane.Stride == rowBytes) {
            std::memcpy(targets[p], plane.Data, static_cast<size_t>(rowBytes) * rows);
            continue;
        }
        for (int row = 0; row < rows; ++row) {
            std::memcpy(targets[p] + static_cast<size_t>(row) * rowBytes,
                        plane.Data + static_cast<size_t>(row) * plane.Stride, static_cast<size_t>(rowBytes));
        }
    }
    return frame;
}

} // namespace vek::hardware::gst
