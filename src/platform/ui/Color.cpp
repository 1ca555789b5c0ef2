/*
 * Parses colour text: outer white space is dropped, text starting with # is read as hex digits,
 * and the rest is looked up in a table of names without regard to case. Unrecognised or empty text
 * gives nullopt.
 */
#include "platform/ui/Color.h"

#include <cctype>
#include <string>

namespace vek::ui {

namespace {
// Returns 0 to 15, or -1 for a character that is not a hex digit.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    // The cast matters because tolower is undefined for negative char values.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}
} // namespace

std::optional<Color> Colors::Parse(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    if (!text.empty() && text[0] == '#') {
        std::string_view hex = text.substr(1);
        // Short forms such as "#FFF" are refused.
        if (hex.size() != 6 && hex.size() != 8) {
            return std::nullopt;
        }
        // Ordered A, R, G, B; the opaque alpha stays when the text has no alpha digits.
        uint8_t bytes[4] = {0xFF, 0, 0, 0};
        // Six digits start at index 1: "#FFA500" fills R, G and B with FF, A5 and 00 and keeps A
        // at FF.
        size_t first = hex.size() == 8 ? 0 : 1;
        for (size_t i = 0; i < hex.size() / 2; ++i) {
            int hi = HexDigit(hex[2 * i]);
            int lo = HexDigit(hex[2 * i + 1]);
            if (hi < 0 || lo < 0) {
                return std::nullopt;
            }
            // The digits A and 5 give 10 * 16 + 5 = 165.
            bytes[first + i] = static_cast<uint8_t>(hi * 16 + lo);
        }
        return Color{bytes[0], bytes[1], bytes[2], bytes[3]};
    }
    struct Named {
        std::string_view name;
        Color color;
    };
    static constexpr Named names[] = {
        {"Transparent", Transparent()},
        {"Black", Black()},
        {"White", White()},
        {"Cyan", Cyan()},
        {"Red", Red()},
        {"Green", Green()},
        {"Blue", Blue()},
        {"Yellow", Yellow()},
        {"Orange", Orange()},
        {"Gray", Gray()},
        {"DarkGray", DarkGray()},
        {"LightGray", LightGray()},
    };
    for (const auto& named : names) {
        if (SameName(named.name, text)) {
            return named.color;
        }
    }
    return std::nullopt;
}

} // namespace vek::ui
