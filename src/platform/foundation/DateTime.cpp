/*
 * Supplies local wall-clock time from a replaceable source and formats it by a letter pattern.
 * LocalNow asks the installed source, or converts the system clock's current instant when the slot
 * is empty. One mutex guards the reads and swaps of that slot, while the formatter shares no
 * state.
 */
#include "platform/foundation/DateTime.h"

#include <ctime>
#include <mutex>
#include <string>

namespace vek::foundation {

namespace {
std::mutex sourceMutex;
LocalTimeSource& Source() {
    static LocalTimeSource source;
    return source;
}

LocalDateTime SystemNow() {
    return ToLocalDateTime(std::chrono::system_clock::now());
}

void AppendDigits(std::string& out, int value, int width) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    // Pads but never cuts: 7 at width 2 gives "07", while 12345 at width 4 keeps its five digits.
    if (static_cast<int>(digits.size()) < width) {
        out.append(width - digits.size(), '0');
    }
    out += digits;
}
} // namespace

LocalDateTime LocalNow() {
    // The source is copied under the lock and called after its release, so a source may itself
    // call SetLocalTimeSource without deadlocking on the non-recursive mutex.
    LocalTimeSource source;
    {
        std::lock_guard lock(sourceMutex);
        source = Source();
    }
    return source ? source() : SystemNow();
}

LocalDateTime ToLocalDateTime(std::chrono::system_clock::time_point instant) {
    // Floor rounds towards the past, so half a second before the epoch becomes second -1, where
    // truncation would give 0.
    std::time_t seconds =
        std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(instant));
    std::tm tm{};
    localtime_r(&seconds, &tm);
    // tm counts years from 1900 and months from 0, so tm_year 125 with tm_mon 0 becomes January
    // 2025.
    return LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

LocalTimeSource SetLocalTimeSource(LocalTimeSource source) {
    std::lock_guard lock(sourceMutex);
    auto previous = std::move(Source());
    Source() = std::move(source);
    return previous;
}

std::string FormatDateTime(const LocalDateTime& t, std::string_view pattern) {
    std::string out;
    size_t i = 0;
    auto startsWith = [&](std::string_view token) { return pattern.substr(i, token.size()) == token; };
    // Tokens are case-sensitive (MM month, mm minute) and need their full length: at 09:05 the
    // pattern "h:mm" gives "h:05", since a lone h is copied.
    while (i < pattern.size()) {
        if (startsWith("yyyy")) {
            AppendDigits(out, t.Year, 4);
            i += 4;
        } else if (startsWith("MM")) {
            AppendDigits(out, t.Month, 2);
            i += 2;
        } else if (startsWith("dd")) {
            AppendDigits(out, t.Day, 2);
            i += 2;
        } else if (startsWith("hh")) {
            // Hours 0 and 12 both leave 0 here and print as 12; hour 13 prints as 01.
            int h12 = t.Hour % 12;
            AppendDigits(out, h12 == 0 ? 12 : h12, 2);
            i += 2;
        } else if (startsWith("HH")) {
            AppendDigits(out, t.Hour, 2);
            i += 2;
        } else if (startsWith("mm")) {
            AppendDigits(out, t.Minute, 2);
            i += 2;
        } else if (startsWith("ss")) {
            AppendDigits(out, t.Second, 2);
            i += 2;
        } else {
            out += pattern[i++];
        }
    }
    return out;
}

} // namespace vek::foundation
