/*
 * Draws a synthetic camera picture as planar YUV 4:2:0 frames, in three stages. A base picture is
 * drawn once for each frame size and kept; zoom and torch are applied to it to make a still, which
 * is kept until either setting changes; a frame is then a copy of that still with a moving square
 * painted on. Still takes the lock that covers both caches, so Render and BaseFor take none and
 * rely on their caller holding it. Width and height are expected to be even, because the chroma
 * planes are half as wide and half as high.
 */
#include "hardware/camera/TestPattern.h"

#include "hardware/camera/BitmapFont.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vek::hardware {

namespace {

struct Yuv {
    uint8_t y, u, v;
};

// BT.601 limited range, as the encoders expect.
constexpr Yuv FromRgb(int r, int g, int b) {
    // Integer division drops the fraction toward zero, for negative sums too. The background (28,
    // 36, 56) becomes Y 47, U 138, V 124, the last from -1128 / 256 = -4.
    int y = 16 + (66 * r + 129 * g + 25 * b + 128) / 256;
    int u = 128 + (-38 * r - 74 * g + 112 * b + 128) / 256;
    int v = 128 + (112 * r - 94 * g - 18 * b + 128) / 256;
    return {static_cast<uint8_t>(y), static_cast<uint8_t>(u), static_cast<uint8_t>(v)};
}

constexpr Yuv background = FromRgb(28, 36, 56);
constexpr Yuv gridLine = FromRgb(70, 80, 100);
constexpr Yuv arrowColour = FromRgb(250, 250, 250);
constexpr Yuv textColour = FromRgb(255, 220, 60);
constexpr Yuv marker = FromRgb(255, 60, 60);
constexpr Yuv bars[8] = {FromRgb(235, 235, 235), FromRgb(235, 235, 16), FromRgb(16, 235, 235),
                         FromRgb(16, 235, 16),   FromRgb(235, 16, 235), FromRgb(235, 16, 16),
                         FromRgb(16, 16, 235),   FromRgb(16, 16, 16)};

// Plane painter used while drawing the base picture, with chroma sampled at even pixels.
struct Canvas {
    int w, h;
    uint8_t* y;
    uint8_t* u;
    uint8_t* v;
    // Paints the half-open rectangle from (x0, y0) up to but not including (x1, y1). Whatever lies
    // outside the picture is clipped and an empty or inverted rectangle paints nothing, so callers
    // may pass coordinates beyond the edges.
    void Fill(int x0, int y0, int x1, int y1, Yuv c) {
        x0 = std::clamp(x0, 0, w);
        x1 = std::clamp(x1, 0, w);
        y0 = std::clamp(y0, 0, h);
        y1 = std::clamp(y1, 0, h);
        for (int row = y0; row < y1; ++row) {
            std::memset(y + static_cast<size_t>(row) * w + x0, c.y, std::max(0, x1 - x0));
        }
        // Rounding both ends up selects the chroma samples whose even pixel lies inside the
        // rectangle: pixels 3 to 5 touch only sample 2, at pixel 4. A single column at an odd x
        // therefore changes luma but no chroma.
        int cx0 = (x0 + 1) / 2, cx1 = (x1 + 1) / 2, cy0 = (y0 + 1) / 2, cy1 = (y1 + 1) / 2;
        for (int row = cy0; row < cy1; ++row) {
            std::memset(u + static_cast<size_t>(row) * (w / 2) + cx0, c.u, std::max(0, cx1 - cx0));
            std::memset(v + static_cast<size_t>(row) * (w / 2) + cx0, c.v, std::max(0, cx1 - cx0));
        }
    }
};

} // namespace

TestPattern::TestPattern(std::string label) : _label(std::move(label)) {}

// Later shapes paint over earlier ones, so the order of the steps matters: the bars must follow
// the grid or its lines would cross them. The planes lie one after another: Y, then U, then V,
// each chroma plane a quarter of Y's size.
void TestPattern::DrawBase(int width, int height, std::vector<uint8_t>& data) const {
    data.resize(static_cast<size_t>(width) * height * 3 / 2);
    Canvas c{width, height, data.data(), data.data() + static_cast<size_t>(width) * height,
             data.data() + static_cast<size_t>(width) * height * 5 / 4};
    c.Fill(0, 0, width, height, background);

    // Grid: eight cells across the shorter side.
    int cell = std::max(8, std::min(width, height) / 8);
    int line = std::max(2, cell / 40) & ~1;
    // Starting at the remainder puts one line exactly through the centre: at width 1280 with cells
    // of 90, lines begin at 10 and the eighth is at 640. Each is line + 1 pixels wide, an odd
    // number of at least three, so it includes an even pixel and gets its chroma.
    for (int x = (width / 2) % cell; x < width; x += cell) {
        c.Fill(x - line / 2, 0, x + line / 2 + 1, height, gridLine);
    }
    for (int y = (height / 2) % cell; y < height; y += cell) {
        c.Fill(0, y - line / 2, width, y + line / 2 + 1, gridLine);
    }

    // Colour bars along the top edge of the sensor.
    int barHeight = height / 12;
    for (int i = 0; i < 8; ++i) {
        // Multiplying before dividing makes each bar end where the next begins, even when the
        // width is not a multiple of eight.
        c.Fill(width * i / 8, 0, width * (i + 1) / 8, barHeight, bars[i]);
    }

    // Arrow in the centre, pointing to the top of the sensor.
    int cx = width / 2;
    int tip = barHeight + height / 14;
    int headHeight = height / 7;
    int headHalf = height / 9;
    for (int row = 0; row < headHeight; ++row) {
        int half = headHalf * row / headHeight;
        c.Fill(cx - half, tip + row, cx + half + 1, tip + row + 1, arrowColour);
    }
    int shaftHalf = std::max(2, height / 40);
    c.Fill(cx - shaftHalf, tip + headHeight, cx + shaftHalf, height / 2 + height / 10, arrowColour);

    // The camera's name under the arrow, as wide as fits.
    int glyphs = static_cast<int>(_label.size());
    if (glyphs > 0) {
        int advance = BitmapFont::GlyphWidth + 1;
        // The scale never drops below 1, so a very long label can run past both sides; x0 is then
        // negative and Fill clips the text.
        int scale = std::max(1, std::min(height / 60, (width * 9 / 10) / (glyphs * advance)));
        int textWidth = glyphs * advance * scale - scale;
        int x0 = (width - textWidth) / 2;
        int y0 = height / 2 + height / 10 + height / 20;
        for (int i = 0; i < glyphs; ++i) {
            const auto& glyph = BitmapFont::Glyph(_label[static_cast<size_t>(i)]);
            for (int row = 0; row < BitmapFont::GlyphHeight; ++row) {
                for (int col = 0; col < BitmapFont::GlyphWidth; ++col) {
                    // Bit 4 of a glyph row is its leftmost column.
                    if (glyph[static_cast<size_t>(row)] & (0x10 >> col)) {
                        int px = x0 + (i * advance + col) * scale;
                        int py = y0 + row * scale;
                        c.Fill(px, py, px + scale, py + scale, textColour);
                    }
                }
            }
        }
    }
}

const TestPattern::Base& TestPattern::BaseFor(int width, int height) {
    auto key = std::make_pair(width, height);
    auto it = _bases.find(key);
    if (it == _bases.end()) {
        it = _bases.emplace(key, Base{}).first;
        DrawBase(width, height, it->second.data);
    }
    return it->second;
}

std::shared_ptr<VideoFrame> TestPattern::Render(int width, int height, float zoom, bool torch) {
    const Base& base = BaseFor(width, height);
    auto frame = std::make_shared<VideoFrame>();
    frame->Width = width;
    frame->Height = height;
    // A zoom below 1 counts as 1. With the torch off as well, the base is copied unchanged and the
    // resampling is skipped.
    double z = std::max(1.0, static_cast<double>(zoom));
    if (z == 1.0 && !torch) {
        frame->Data = base.data;
        return frame;
    }
    frame->Data.resize(base.data.size());

    uint8_t lut[256];
    for (int i = 0; i < 256; ++i) {
        // The torch raises contrast and brightness: luma 47 becomes 84, while 231 would reach 314
        // and is held at 255. Without the clamp the cast to a byte would wrap bright areas to
        // dark.
        int value = torch ? static_cast<int>(16 + (i - 16) * 1.25 + 30) : i;
        lut[i] = static_cast<uint8_t>(std::clamp(value, 0, 255));
    }

    // Nearest-neighbour crop around the centre by the zoom factor, one plane at a time.
    auto crop = [z](const uint8_t* src, uint8_t* dst, int w, int h, const uint8_t* map) {
        std::vector<int> columns(static_cast<size_t>(w));
        for (int x = 0; x < w; ++x) {
            // Maps the centre of each output pixel back into the source. At zoom 2 and width 1280,
            // outputs 0 and 1279 read columns 320 and 959, the middle half. The columns are worked
            // out once because they are the same for every row.
            columns[static_cast<size_t>(x)] =
                std::clamp(static_cast<int>(std::floor(w / 2.0 + (x + 0.5 - w / 2.0) / z)), 0, w - 1);
        }
        for (int y = 0; y < h; ++y) {
            int sy = std::clamp(static_cast<int>(std::floor(h / 2.0 + (y + 0.5 - h / 2.0) / z)), 0, h - 1);
            const uint8_t* srow = src + static_cast<size_t>(sy) * w;
            uint8_t* drow = dst + static_cast<size_t>(y) * w;
            for (int x = 0; x < w; ++x) {
                uint8_t value = srow[columns[static_cast<size_t>(x)]];
                drow[x] = map ? map[value] : value;
            }
        }
    };
    size_t ySize = static_cast<size_t>(width) * height;
    size_t cSize = ySize / 4;
    crop(base.data.data(), frame->Data.data(), width, height, lut);
    // Chroma goes through the same crop but not the torch table, so the torch changes luma only.
    crop(base.data.data() + ySize, frame->Data.data() + ySize, width / 2, height / 2, nullptr);
    crop(base.data.data() + ySize + cSize, frame->Data.data() + ySize + cSize, width / 2, height / 2,
         nullptr);
    return frame;
}

// Keeps one still per size. A change of zoom or torch replaces the pointer rather than redrawing
// into the old frame, so a caller still holding that one keeps an intact picture.
VideoFramePtr TestPattern::Still(int width, int height, float zoom, bool torch) {
    std::lock_guard lock(_mutex);
    auto& entry = _stills[std::make_pair(width, height)];
    if (!entry.frame || entry.zoom != zoom || entry.torch != torch) {
        entry.frame = Render(width, height, zoom, torch);
        entry.zoom = zoom;
        entry.torch = torch;
    }
    return entry.frame;
}

int TestPattern::MarkerX(int width, int height, int64_t timestampUs) {
    constexpr int64_t oneWayUs = 3'000'000;
    constexpr double margin = 0.1; // of the width, more than half the square in any frame shape
    int size = std::max(2, height / 10) & ~1;
    // The square's centre goes a fraction of the way, the same for every frame size, so frames
    // of any size (the preview's, the photo's) agree.
    int64_t phase = ((timestampUs % (2 * oneWayUs)) + 2 * oneWayUs) % (2 * oneWayUs);
    double fraction = static_cast<double>(phase < oneWayUs ? phase : 2 * oneWayUs - phase) / oneWayUs;
    double centre = (margin + fraction * (1 - 2 * margin)) * width;
    return std::clamp(static_cast<int>(std::lround(centre - size / 2.0)), 0, std::max(0, width - size)) & ~1;
}

VideoFramePtr TestPattern::Frame(int width, int height, float zoom, bool torch, uint64_t sequence,
                                 int64_t timestampUs) {
    VideoFramePtr still = Still(width, height, zoom, torch);
    auto frame = std::make_shared<VideoFrame>();
    frame->Width = width;
    frame->Height = height;
    // The still is shared through the cache, so the square is painted on a copy; drawn into the
    // still itself, it would leave a trail in later frames.
    frame->Data.assign(still->Data.begin(), still->Data.end());
    frame->Sequence = sequence;
    frame->TimestampUs = timestampUs;

    // Must stay the same formula as in MarkerX, which centres the square by this size. Size and
    // both coordinates are even, so the chroma block covers exactly the same area as the luma.
    int size = std::max(2, height / 10) & ~1;
    int x0 = MarkerX(width, height, timestampUs);
    int y0 = (height - size - height / 20) & ~1;
    Canvas c{width, height, frame->Y(), frame->U(), frame->V()};
    // Painted after zoom and torch, so neither alters the square's size, colour or path.
    c.Fill(x0, y0, x0 + size, y0 + size, marker);
    return frame;
}

} // namespace vek::hardware
