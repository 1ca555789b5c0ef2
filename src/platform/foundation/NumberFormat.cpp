#include "platform/foundation/NumberFormat.h"

#include <charconv>
#include <langinfo.h>
#include <locale.h>

namespace vek::foundation {

std::string DecimalSeparator() {
    // A locale object of its own: the process's global locale stays "C" for every other text.
    locale_t numeric = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (numeric == static_cast<locale_t>(0)) {
        return ".";
    }
    std::string separator = ::nl_langinfo_l(RADIXCHAR, numeric);
    ::freelocale(numeric);
    return separator.empty() ? "." : separator;
}

std::string FormatFixed(double value, int decimals) {
    char text[400]; // the longest double in fixed notation with a few decimals fits
    // to_chars ignores every locale, so the separator it writes is always '.'.
    auto [end, ec] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals < 0 ? 0 : decimals);
    if (ec != std::errc()) {
        return "0";
    }
    std::string result(text, end);
    if (auto dot = result.find('.'); dot != std::string::npos) {
        result.replace(dot, 1, DecimalSeparator());
    }
    return result;
}

} // namespace vek::foundation
