/*
 * Gives error kinds their names and raises the platform's exception. The names are string
 * literals, so the returned pointers stay valid and need no freeing.
 */
#include "platform/foundation/PlatformError.h"

namespace vek::foundation {

const char* ToString(ErrorKind kind) noexcept {
    switch (kind) {
    case ErrorKind::General:
        return "General";
    case ErrorKind::AccessDenied:
        return "AccessDenied";
    case ErrorKind::InvalidCast:
        return "InvalidCast";
    case ErrorKind::DuplicateKey:
        return "DuplicateKey";
    case ErrorKind::InvalidArgument:
        return "InvalidArgument";
    case ErrorKind::InvalidState:
        return "InvalidState";
    case ErrorKind::NotFound:
        return "NotFound";
    case ErrorKind::NotSupported:
        return "NotSupported";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer. Having no
    // default case lets compilers warn about an unhandled new kind.
    return "Unknown";
}

PlatformError::PlatformError(ErrorKind kind, const std::string& message)
    : std::runtime_error(message), _kind(kind) {}

void Throw(ErrorKind kind, const std::string& message) { throw PlatformError(kind, message); }

} // namespace vek::foundation
