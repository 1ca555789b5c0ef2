// Packed 8-bit pixels in memory and the small pixel operations thumbnails need.
#pragma once

#include "platform/imaging/YuvPlanes.h"

#include <cstdint>
#include <vector>

namespace vek::imaging {

struct RgbImage {
    int Width = 0;
    int Height = 0;
    int Channels = 3; // 3: RGB, 4: RGBA
    std::vector<uint8_t> Pixels;
};

// Scales to the given size by averaging the source pixels each target pixel covers (down only).
RgbImage ResizeArea(const RgbImage& source, int width, int height);

// Turns stored pixels upright for an EXIF orientation value (1..8; other values: unchanged).
RgbImage ApplyOrientation(RgbImage source, int orientation);

// Samples I420 planes down to RGB of the given size with up to tapsPerAxis^2 (at most 4x4) taps
// per target pixel, so the cost follows the target size, not the frame size.
RgbImage SampleYuvToRgb(const YuvPlanes& planes, int width, int height, int tapsPerAxis = 4);

// The size whose longer edge is about `targetEdge`, keeping the aspect; never larger than given.
void FitToEdge(int width, int height, int targetEdge, int& outWidth, int& outHeight);

// The EXIF orientation that turns an image clockwise by `degrees` (0, 90, 180, 270).
int OrientationForClockwiseRotation(int degrees);

} // namespace vek::imaging
