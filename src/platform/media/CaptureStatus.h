// What the process's cameras last told: the failure that stopped a capture, until a capture
// starts again. Read by the shell to tell the user why no preview runs; thread-safe.
#pragma once

#include <optional>
#include <string>

namespace vek::media {

// The message of the failure that stopped the latest capture, or nothing when a capture has
// started since (or none ever failed).
std::optional<std::string> LastCaptureFailure();
// Forgets the failure (a new session of the shell starts clean).
void ClearCaptureFailure();

namespace detail {
void NoteCaptureStarted();
void NoteCaptureFailed(const std::string& message);
} // namespace detail

} // namespace vek::media
