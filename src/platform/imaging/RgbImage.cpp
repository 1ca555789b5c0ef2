/*
 * Does the pixel work on 8-bit images: resizing by averaging, turning by EXIF orientation, and
 * sampling a small RGB image straight from YUV planes, plus two helpers for sizes and orientation
 * values. The functions keep no state; SampleYuvToRgb takes its sample positions from SpreadTaps.
 * Scaled positions are computed in 64 bits, as the product of a coordinate and a size can exceed
 * an int.
 */
#include "platform/imaging/RgbImage.h"

#include "platform/foundation/PlatformError.h"

#include <algorithm>
#include <cmath>

namespace vek::imaging {

// Each target pixel is the rounded mean of the source block it covers. When shrinking, the blocks
// tile the source without gaps or overlap; when enlarging, source pixels repeat.
RgbImage ResizeArea(const RgbImage& source, int width, int height) {
    if (width == source.Width && height == source.Height) {
        return source;
    }
    const int c = source.Channels;
    RgbImage out{width, height, c, std::vector<uint8_t>(static_cast<size_t>(width) * height * c)};
    // Column spans are the same for every row: compute them once.
    std::vector<int> x0(width), x1(width);
    for (int x = 0; x < width; ++x) {
        // From 10 columns to 3 the spans are 0-3, 3-6 and 6-10, end excluded. From 2 to 4, the
        // minimum in x1 gives 0-1, 0-1, 1-2 and 1-2 instead of empty spans, which would make the
        // divisor below 0.
        x0[x] = static_cast<int>(static_cast<int64_t>(x) * source.Width / width);
        x1[x] = std::max(x0[x] + 1, static_cast<int>(static_cast<int64_t>(x + 1) * source.Width / width));
    }
    std::vector<uint32_t> sums(static_cast<size_t>(width) * c);
    const size_t srcRow = static_cast<size_t>(source.Width) * c;
    for (int y = 0; y < height; ++y) {
        const int y0 = static_cast<int>(static_cast<int64_t>(y) * source.Height / height);
        const int y1 =
            std::max(y0 + 1, static_cast<int>(static_cast<int64_t>(y + 1) * source.Height / height));
        std::fill(sums.begin(), sums.end(), 0);
        for (int sy = y0; sy < y1; ++sy) {
            const uint8_t* row = source.Pixels.data() + sy * srcRow;
            for (int x = 0; x < width; ++x) {
                uint32_t* s = &sums[static_cast<size_t>(x) * c];
                for (int sx = x0[x]; sx < x1[x]; ++sx) {
                    const uint8_t* p = row + static_cast<size_t>(sx) * c;
                    for (int k = 0; k < c; ++k) {
                        s[k] += p[k];
                    }
                }
            }
        }
        uint8_t* dst = out.Pixels.data() + static_cast<size_t>(y) * width * c;
        for (int x = 0; x < width; ++x) {
            const uint32_t count = static_cast<uint32_t>((x1[x] - x0[x]) * (y1 - y0));
            for (int k = 0; k < c; ++k) {
                // Adding count / 2 rounds to nearest: a sum of 11 over 4 pixels gives 13 / 4 = 3,
                // not 2.
                dst[static_cast<size_t>(x) * c + k] =
                    static_cast<uint8_t>((sums[static_cast<size_t>(x) * c + k] + count / 2) / count);
            }
        }
    }
    return out;
}

// The loop runs over target pixels and works out where each comes from, so every target pixel is
// written exactly once. Orientation 1 and values outside 1..8 return the image as it is.
RgbImage ApplyOrientation(RgbImage source, int orientation) {
    if (orientation < 2 || orientation > 8) {
        return source;
    }
    const int w = source.Width;
    const int h = source.Height;
    const int c = source.Channels;
    const bool swaps = orientation >= 5;
    RgbImage out{swaps ? h : w, swaps ? w : h, c, std::vector<uint8_t>(source.Pixels.size())};
    for (int y = 0; y < out.Height; ++y) {
        for (int x = 0; x < out.Width; ++x) {
            int sx = x, sy = y;
            switch (orientation) {
            case 2:
                sx = w - 1 - x;
                break; // mirrored left-right
            case 3:
                sx = w - 1 - x;
                sy = h - 1 - y;
                break; // turned 180
            case 4:
                sy = h - 1 - y;
                break; // mirrored top-bottom
            case 5:
                sx = y;
                sy = x;
                break; // transposed
            case 6:
                // For example, target (0, 0) reads source (0, h - 1): the lower left corner
                // becomes the upper left.
                sx = y;
                sy = h - 1 - x;
                break; // turned 90 clockwise
            case 7:
                sx = w - 1 - y;
                sy = h - 1 - x;
                break; // transversed
            case 8:
                sx = w - 1 - y;
                sy = x;
                break; // turned 90 counter-clockwise
            default:
                break;
            }
            const uint8_t* p = source.Pixels.data() + (static_cast<size_t>(sy) * w + sx) * c;
            std::copy(p, p + c, out.Pixels.data() + (static_cast<size_t>(y) * out.Width + x) * c);
        }
    }
    return out;
}

namespace {
// Up to four sample positions (per axis) spread evenly over the source span each target pixel covers.
struct Taps {
    int Count = 0;
    int Luma[4] = {};
    int Chroma[4] = {};
};

// Each target pixel's span is cut into Count equal parts and the middle of each is taken. For 1920
// luma columns, 160 targets and 2 taps, the first target spans 0-12 and gets Luma 3 and 9, Chroma
// 1 and 4. Short spans get fewer taps, so no luma position is taken twice.
std::vector<Taps> SpreadTaps(int sourceSize, int targetSize, int maxTaps) {
    const int chromaSize = (sourceSize + 1) / 2;
    std::vector<Taps> taps(static_cast<size_t>(targetSize));
    for (int i = 0; i < targetSize; ++i) {
        const int from = static_cast<int>(static_cast<int64_t>(i) * sourceSize / targetSize);
        const int to =
            std::max(from + 1, static_cast<int>(static_cast<int64_t>(i + 1) * sourceSize / targetSize));
        Taps& t = taps[static_cast<size_t>(i)];
        t.Count = std::clamp(to - from, 1, maxTaps);
        for (int k = 0; k < t.Count; ++k) {
            t.Luma[k] = from + static_cast<int>((2LL * k + 1) * (to - from) / (2LL * t.Count));
            t.Chroma[k] = std::min(t.Luma[k] / 2, chromaSize - 1);
        }
    }
    return taps;
}

// The colour conversion can leave the byte range: yy = 200 with cr = 50 gives a red of 200 + 70 =
// 270, stored as 255.
uint8_t Clamp8(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}
} // namespace

RgbImage SampleYuvToRgb(const YuvPlanes& planes, int width, int height, int tapsPerAxis) {
    // Taps has room for four positions per axis; more would write past its arrays.
    tapsPerAxis = std::clamp(tapsPerAxis, 1, 4);
    RgbImage out{width, height, 3, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
    const std::vector<Taps> columns = SpreadTaps(planes.Width, width, tapsPerAxis);
    const std::vector<Taps> rows = SpreadTaps(planes.Height, height, tapsPerAxis);
    for (int y = 0; y < height; ++y) {
        const Taps& ty = rows[static_cast<size_t>(y)];
        uint8_t* p = out.Pixels.data() + static_cast<size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x, p += 3) {
            const Taps& tx = columns[static_cast<size_t>(x)];
            int sy = 0, su = 0, sv = 0;
            for (int j = 0; j < ty.Count; ++j) {
                const uint8_t* rowY = planes.Y + static_cast<size_t>(ty.Luma[j]) * planes.StrideY;
                const size_t uvRow = static_cast<size_t>(ty.Chroma[j]) * planes.StrideUV;
                for (int i = 0; i < tx.Count; ++i) {
                    sy += rowY[tx.Luma[i]];
                    su += planes.U[uvRow + tx.Chroma[i]];
                    sv += planes.V[uvRow + tx.Chroma[i]];
                }
            }
            const int count = tx.Count * ty.Count;
            const int yy = (sy + count / 2) / count;
            // Each tap reads one sample from every plane, so one count serves all three sums.
            // Subtracting 128, the neutral chroma value, centres the result on 0.
            const int cb = (su + count / 2) / count - 128;
            const int cr = (sv + count / 2) / count - 128;
            // Full-range BT.601, the colour space JPEG (JFIF) uses; fixed point with 16 fraction bits.
            p[0] = Clamp8(yy + ((91881 * cr + 32768) >> 16));
            p[1] = Clamp8(yy - ((22554 * cb + 46802 * cr + 32768) >> 16));
            p[2] = Clamp8(yy + ((116130 * cb + 32768) >> 16));
        }
    }
    return out;
}

void FitToEdge(int width, int height, int targetEdge, int& outWidth, int& outHeight) {
    const int longer = std::max(width, height);
    if (targetEdge <= 0 || longer <= targetEdge) {
        outWidth = width;
        outHeight = height;
        return;
    }
    // The longer edge becomes targetEdge and the other follows in proportion: 1920x1080 at 160
    // gives 160x90. The minimum of 1 keeps a very narrow image from vanishing: 2000x3 would round
    // to a height of 0.
    outWidth = std::max(1, static_cast<int>(std::lround(static_cast<double>(width) * targetEdge / longer)));
    outHeight = std::max(1, static_cast<int>(std::lround(static_cast<double>(height) * targetEdge / longer)));
}

int OrientationForClockwiseRotation(int degrees) {
    // The double remainder brings negative and larger turns into 0..359: -90 becomes 270 and gives
    // 8, 450 becomes 90 and gives 6.
    switch (((degrees % 360) + 360) % 360) {
    case 0:
        return 1;
    case 90:
        return 6;
    case 180:
        return 3;
    case 270:
        return 8;
    default:
        foundation::Throw(foundation::ErrorKind::InvalidArgument,
                          "a rotation must be a multiple of 90 degrees");
    }
}

} // namespace vek::imaging
