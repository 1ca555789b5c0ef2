// A tiny 5x7 bitmap font for the labels the simulated camera draws into its picture.
#pragma once

#include <array>
#include <cstdint>

namespace vek::hardware {

struct BitmapFont {
    static constexpr int GlyphWidth = 5;
    static constexpr int GlyphHeight = 7;
    // Seven rows of five bits (bit 4 is the leftmost column); letters are upper case, unknown
    // characters draw as a blank.
    static const std::array<uint8_t, GlyphHeight>& Glyph(char c);
};

} // namespace vek::hardware
