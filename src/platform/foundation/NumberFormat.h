// Numbers as the user reads them: the decimal separator of the user's numeric locale.
#pragma once

#include <string>

namespace vek::foundation {

// The user's decimal separator: that of the locale the environment names for numbers (LC_ALL,
// then LC_NUMERIC, then LANG), or "." when it names none or one that is not installed.
std::string DecimalSeparator();

// `value` with exactly `decimals` decimals (rounded), at least one integer digit, no grouping, and
// the user's decimal separator.
std::string FormatFixed(double value, int decimals);

} // namespace vek::foundation
