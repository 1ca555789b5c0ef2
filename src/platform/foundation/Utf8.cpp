/*
 * Copies valid UTF-8 through and escapes the other bytes one at a time. ValidSequence measures the
 * sequence at the front of the remaining text, and EscapeNonUtf8 consumes that many bytes, or a
 * single one when the answer is 0.
 */
#include "platform/foundation/Utf8.h"

#include <cstdint>

namespace vek::foundation {

namespace {
// The length of the valid UTF-8 sequence at the start of `s`, or 0.
size_t ValidSequence(std::string_view s) {
    auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
    // The bounds check makes a sequence cut off by the end of the text count as invalid.
    auto continuation = [&](size_t i) { return i < s.size() && (byte(i) & 0xC0) == 0x80; };
    // Needs a non-empty view, which the caller's loop condition ensures.
    uint8_t lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    // C0 and C1 are left out because they could only begin overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        return continuation(1) ? 2 : 0;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!continuation(1) || !continuation(2)) {
            return 0;
        }
        uint8_t second = byte(1);
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F)) {
            return 0; // overlong, or a surrogate half
        }
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3)) {
            return 0;
        }
        uint8_t second = byte(1);
        if ((lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
            return 0; // overlong, or past U+10FFFF
        }
        return 4;
    }
    return 0;
}
} // namespace

std::string EscapeNonUtf8(std::string_view text) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        size_t length = ValidSequence(text);
        if (length == 0) {
            auto b = static_cast<uint8_t>(text[0]);
            out += "\\x";
            out += Hex[b >> 4];
            out += Hex[b & 0x0F];
            // Skipping just one byte lets the scan find valid text right after a bad one: E2 82 41
            // becomes \xE2\x82A.
            length = 1;
        } else {
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return out;
}

} // namespace vek::foundation
