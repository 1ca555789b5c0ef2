// Local wall-clock date and time, read through a port that tests replace.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace vek::foundation {

struct LocalDateTime {
    int Year = 1970;
    int Month = 1; // 1..12
    int Day = 1;   // 1..31
    int Hour = 0;  // 0..23
    int Minute = 0;
    int Second = 0;
    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

using LocalTimeSource = std::function<LocalDateTime()>;

// The current local date and time, from the installed source (the system's clock by default).
LocalDateTime LocalNow();
// Installs a source; an empty one restores the system's clock. Returns the previous source.
LocalTimeSource SetLocalTimeSource(LocalTimeSource source);
// The local date and time (whole seconds) of an instant of the system's clock.
LocalDateTime ToLocalDateTime(std::chrono::system_clock::time_point instant);

// Formats with the date letters yyyy MM dd hh HH mm ss (hh: 12-hour clock 01..12, no day-half
// marker); other characters are copied.
std::string FormatDateTime(const LocalDateTime& t, std::string_view pattern);

} // namespace vek::foundation
