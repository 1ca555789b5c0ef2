/*
 * Keeps one capture failure message for the whole process, replaced by each new failure and
 * cleared when a capture starts. Readers get a copy made under statusMutex, so later changes do
 * not affect it.
 */
#include "platform/media/CaptureStatus.h"

#include <mutex>

namespace vek::media {

namespace {
std::mutex statusMutex;
// Callers hold statusMutex while they use the returned reference.
std::optional<std::string>& Failure() {
    static std::optional<std::string> failure;
    return failure;
}
} // namespace

std::optional<std::string> LastCaptureFailure() {
    std::lock_guard lock(statusMutex);
    return Failure();
}

void ClearCaptureFailure() {
    std::lock_guard lock(statusMutex);
    Failure().reset();
}

namespace detail {

void NoteCaptureStarted() {
    ClearCaptureFailure();
}

void NoteCaptureFailed(const std::string& message) {
    std::lock_guard lock(statusMutex);
    Failure() = message;
}

} // namespace detail
} // namespace vek::media
