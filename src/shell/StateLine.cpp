#include "shell/StateLine.h"

namespace vek::shell {

std::string StateLineText(const StateFacts& facts) {
    if (!facts.HasPage || facts.Previewing) {
        return {};
    }
    // The page let the camera go on purpose: that is said before whatever happened earlier.
    if (facts.Suspended || facts.Muted) {
        return "Paused";
    }
    if (facts.CaptureFailure) {
        return "Camera stopped: " + *facts.CaptureFailure;
    }
    if (facts.HasCapture && !facts.Initialized && facts.AccessDenied) {
        return "Camera access denied";
    }
    if (!facts.HasCapture && facts.Cameras == 0) {
        return "No camera found";
    }
    return {};
}

} // namespace vek::shell
