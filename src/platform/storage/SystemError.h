// Turns a failed system call into the platform's error, with a kind chosen from errno.
#pragma once

#include <string>

namespace vek::storage {

[[noreturn]] void ThrowSystemError(int error, const std::string& what);

} // namespace vek::storage
