// Text for places that accept only UTF-8 (the automation dump's JSON): bytes that are not part of
// a valid UTF-8 sequence, as file names may hold, are written as the four characters \xNN.
#pragma once

#include <string>
#include <string_view>

namespace vek::foundation {

std::string EscapeNonUtf8(std::string_view text);

} // namespace vek::foundation
