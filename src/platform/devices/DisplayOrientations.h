// The display's orientations as a set of flags (a current orientation is one of them).
#pragma once

#include <cstdint>

namespace vek::devices {

// Gives each orientation a bit of its own, so the operators below can combine and mask sets of
// them; a scoped enum has no built-in bitwise operators, hence the casts.
enum class DisplayOrientations : uint32_t {
    None = 0,
    Landscape = 1,
    Portrait = 2,
    LandscapeFlipped = 4,
    PortraitFlipped = 8,
};

// Landscape | Portrait is 1 | 2 = 3, which has no enumerator but is valid because the underlying
// type is fixed.
constexpr DisplayOrientations operator|(DisplayOrientations a, DisplayOrientations b) noexcept {
    return static_cast<DisplayOrientations>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr DisplayOrientations operator&(DisplayOrientations a, DisplayOrientations b) noexcept {
    return static_cast<DisplayOrientations>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr DisplayOrientations& operator|=(DisplayOrientations& a, DisplayOrientations b) noexcept {
    return a = a | b;
}
constexpr DisplayOrientations& operator&=(DisplayOrientations& a, DisplayOrientations b) noexcept {
    return a = a & b;
}

} // namespace vek::devices
