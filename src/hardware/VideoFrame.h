// One camera frame in I420 (planar YUV 4:2:0), the format the preview texture, the JPEG encoder
// and the H.264 encoder all take without a colour conversion.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace vek::hardware {

struct VideoFrame {
    int Width = 0;  // even
    int Height = 0; // even
    // Y plane (Width x Height), then U, then V (each Width/2 x Height/2), rows without padding.
    std::vector<uint8_t> Data;
    int64_t TimestampUs = 0; // capture time on the camera's own clock
    uint64_t Sequence = 0;   // increases by one with every frame a camera delivers

    static std::shared_ptr<VideoFrame> Allocate(int width, int height) {
        auto frame = std::make_shared<VideoFrame>();
        frame->Width = width;
        frame->Height = height;
        frame->Data.resize(static_cast<size_t>(width) * height * 3 / 2);
        return frame;
    }

    int StrideY() const { return Width; }
    int StrideUV() const { return Width / 2; }
    uint8_t* Y() { return Data.data(); }
    uint8_t* U() { return Data.data() + static_cast<size_t>(Width) * Height; }
    uint8_t* V() { return U() + static_cast<size_t>(Width / 2) * (Height / 2); }
    const uint8_t* Y() const { return Data.data(); }
    const uint8_t* U() const { return Data.data() + static_cast<size_t>(Width) * Height; }
    const uint8_t* V() const { return U() + static_cast<size_t>(Width / 2) * (Height / 2); }
};

using VideoFramePtr = std::shared_ptr<const VideoFrame>;

} // namespace vek::hardware
