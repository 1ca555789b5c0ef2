// The one line the window shows over the preview area when the page holds no running preview, so
// that a black picture is never mistaken for a hang. It is the shell's own drawing, worked out
// from the page's state and the devices', never part of the page's markup.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace vek::shell {

// What the line is worked out from.
struct StateFacts {
    bool HasPage = false;                      // the frame shows a page with a state record
    bool Previewing = false;                   // the page's preview runs
    bool HasCapture = false;                   // the page holds a capture object
    bool Initialized = false;                  // ... and it is initialised
    bool Suspended = false;                    // the application is suspended
    bool Muted = false;                        // the system muted the sound (the page releases its camera)
    size_t Cameras = 0;                        // cameras the system lists
    bool AccessDenied = false;                 // the system refuses camera access
    std::optional<std::string> CaptureFailure; // what stopped the last capture, since none started
};

// "No camera found", "Camera access denied", "Camera stopped: MESSAGE", "Paused", or empty when
// the preview runs or nothing is wrong yet (the camera is coming up).
std::string StateLineText(const StateFacts& facts);

} // namespace vek::shell
