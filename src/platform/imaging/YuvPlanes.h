// A view of one I420 image (planar YUV 4:2:0) that the JPEG encoder and the thumbnailer read.
#pragma once

#include <cstdint>

namespace vek::imaging {

struct YuvPlanes {
    const uint8_t* Y;
    const uint8_t* U;
    const uint8_t* V;
    int Width;
    int Height;
    int StrideY;
    int StrideUV;
};

} // namespace vek::imaging
