// A 128-bit identifier in the standard text form XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vek::foundation {

struct Guid {
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    std::array<uint8_t, 8> Data4{};

    // Accepts the standard form, optionally in braces, in either case; nullopt for anything else.
    static std::optional<Guid> TryParse(std::string_view text);
    // Throws PlatformError(InvalidArgument) for text that is not a GUID.
    static Guid Parse(std::string_view text);
    // Upper-case standard form without braces.
    std::string ToString() const;

    friend bool operator==(const Guid&, const Guid&) = default;
    friend auto operator<=>(const Guid&, const Guid&) = default;
};

} // namespace vek::foundation

template <> struct std::hash<vek::foundation::Guid> {
    size_t operator()(const vek::foundation::Guid& g) const noexcept {
        size_t h = g.Data1 ^ (size_t(g.Data2) << 32) ^ (size_t(g.Data3) << 48);
        for (uint8_t b : g.Data4) {
            h = h * 1099511628211ull ^ b;
        }
        return h;
    }
};
