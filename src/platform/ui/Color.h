// An ARGB colour, the named colours, and the colour text of markup ("#AARRGGBB", "#RRGGBB", names).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vek::ui {

struct Color {
    uint8_t A = 0;
    uint8_t R = 0;
    uint8_t G = 0;
    uint8_t B = 0;
    friend bool operator==(const Color&, const Color&) = default;
};

class Colors {
public:
    static constexpr Color Transparent() { return {0x00, 0xFF, 0xFF, 0xFF}; }
    static constexpr Color Black() { return {0xFF, 0x00, 0x00, 0x00}; }
    static constexpr Color White() { return {0xFF, 0xFF, 0xFF, 0xFF}; }
    static constexpr Color Cyan() { return {0xFF, 0x00, 0xFF, 0xFF}; }
    static constexpr Color Red() { return {0xFF, 0xFF, 0x00, 0x00}; }
    static constexpr Color Green() { return {0xFF, 0x00, 0x80, 0x00}; }
    static constexpr Color Blue() { return {0xFF, 0x00, 0x00, 0xFF}; }
    static constexpr Color Yellow() { return {0xFF, 0xFF, 0xFF, 0x00}; }
    static constexpr Color Orange() { return {0xFF, 0xFF, 0xA5, 0x00}; }
    static constexpr Color Gray() { return {0xFF, 0x80, 0x80, 0x80}; }
    static constexpr Color DarkGray() { return {0xFF, 0xA9, 0xA9, 0xA9}; }
    static constexpr Color LightGray() { return {0xFF, 0xD3, 0xD3, 0xD3}; }

    // A named colour (case-insensitive: "White", "cyan", ...) or "#AARRGGBB" / "#RRGGBB";
    // nullopt for anything else.
    static std::optional<Color> Parse(std::string_view text);
};

} // namespace vek::ui
