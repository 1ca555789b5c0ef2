/*
 * Converts GUIDs between text and fields. TryParse reports bad text as an empty optional, which
 * Parse turns into an exception. ToString writes the digits in the order TryParse reads them, so
 * parsed text comes back in upper case without braces.
 */
#include "platform/foundation/Guid.h"

#include "platform/foundation/PlatformError.h"

#include <cstdio>

namespace vek::foundation {

namespace {
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}
} // namespace

std::optional<Guid> Guid::TryParse(std::string_view text) {
    // Braces go only as a pair; a single one leaves 37 characters, which the next check refuses.
    if (text.size() == 38 && text.front() == '{' && text.back() == '}') {
        text = text.substr(1, 36);
    }
    if (text.size() != 36) {
        return std::nullopt;
    }
    uint8_t bytes[16];
    size_t pos = 0;
    for (int i = 0; i < 16; ++i) {
        // These are the four hyphen positions. Sixteen digit pairs and four hyphens use exactly 36
        // characters, so text[pos + 1] stays in range.
        if (pos == 8 || pos == 13 || pos == 18 || pos == 23) {
            if (text[pos] != '-') {
                return std::nullopt;
            }
            ++pos;
        }
        int hi = HexValue(text[pos]);
        int lo = HexValue(text[pos + 1]);
        if (hi < 0 || lo < 0) {
            return std::nullopt;
        }
        bytes[i] = static_cast<uint8_t>(hi << 4 | lo);
        pos += 2;
    }
    Guid g;
    // Text puts the most significant byte first: "00010203" becomes 0x00010203 whatever the
    // machine's byte order.
    g.Data1 = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    g.Data2 = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
    g.Data3 = static_cast<uint16_t>(bytes[6] << 8 | bytes[7]);
    for (int i = 0; i < 8; ++i) {
        g.Data4[i] = bytes[8 + i];
    }
    return g;
}

Guid Guid::Parse(std::string_view text) {
    auto g = TryParse(text);
    if (!g) {
        Throw(ErrorKind::InvalidArgument, "not a GUID: \"" + std::string(text) + "\"");
    }
    return *g;
}

std::string Guid::ToString() const {
    // 32 digits, 4 hyphens and the terminating null.
    char buf[37];
    std::snprintf(buf, sizeof buf, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", Data1, Data2, Data3,
                  Data4[0], Data4[1], Data4[2], Data4[3], Data4[4], Data4[5], Data4[6], Data4[7]);
    return buf;
}

} // namespace vek::foundation
