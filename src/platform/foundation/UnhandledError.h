// The application-wide sink for errors that escape a task nobody awaits.
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace vek::foundation {

using UnhandledErrorHandler = std::function<void(std::exception_ptr)>;

// Replaces the handler; returns the previous one. The default prints the error to standard error.
UnhandledErrorHandler SetUnhandledErrorHandler(UnhandledErrorHandler handler);
// Never throws: a handler that throws is itself reported to standard error.
void ReportUnhandledError(std::exception_ptr error) noexcept;
// "kind: message" for a PlatformError, the what() text for other exceptions.
std::string DescribeError(std::exception_ptr error);

} // namespace vek::foundation
