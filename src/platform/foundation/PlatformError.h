// The platform's error: one exception type whose kind tells callers what went wrong.
#pragma once

#include <stdexcept>
#include <string>

namespace vek::foundation {

enum class ErrorKind {
    General,         // no more specific kind; the message says what happened
    AccessDenied,    // the caller may not use the resource (a denied camera, a read-only folder)
    InvalidCast,     // an object is not of the type the caller converts it to
    DuplicateKey,    // a map already holds the key that is added
    InvalidArgument, // an argument the operation refuses (a bad name, a malformed value)
    InvalidState,    // the object is in the wrong state for the call (closed, not initialised)
    NotFound,        // the named thing does not exist
    NotSupported,    // the device or format cannot do this
};

const char* ToString(ErrorKind kind) noexcept;

class PlatformError : public std::runtime_error {
public:
    PlatformError(ErrorKind kind, const std::string& message);
    explicit PlatformError(const std::string& message) : PlatformError(ErrorKind::General, message) {}

    ErrorKind Kind() const noexcept { return _kind; }

private:
    ErrorKind _kind;
};

[[noreturn]] void Throw(ErrorKind kind, const std::string& message);

} // namespace vek::foundation
