/*
 * Sorts an errno value into a coarse error kind and throws it with the caller's text followed by
 * the system's message; values outside the listed cases stay General.
 */
#include "platform/storage/SystemError.h"

#include "platform/foundation/PlatformError.h"

#include <cerrno>
#include <cstring>

namespace vek::storage {

using foundation::ErrorKind;

// The value is a parameter, not read from errno here, so a caller can save it before its own
// cleanup calls overwrite it.
void ThrowSystemError(int error, const std::string& what) {
    ErrorKind kind = ErrorKind::General;
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ELOOP: // a link where a plain name was expected: refused, not followed
        kind = ErrorKind::AccessDenied;
        break;
    case ENOENT:
        kind = ErrorKind::NotFound;
        break;
    case ENAMETOOLONG:
    case ENOTDIR:
    case EISDIR:
        kind = ErrorKind::InvalidArgument;
        break;
    default:
        break;
    }
    foundation::Throw(kind, what + ": " + std::strerror(error));
}

} // namespace vek::storage
