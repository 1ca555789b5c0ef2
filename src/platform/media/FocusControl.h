// The camera's focus: presets, locking, the focus settings and a focus pass.
#pragma once

#include "platform/foundation/Task.h"
#include "platform/media/FocusSettings.h"

#include <memory>
#include <vector>

namespace vek::media {

enum class FocusPreset {
    Auto = 0,
    Manual = 1,
    AutoMacro = 2,
    AutoNormal = 3,
    AutoInfinity = 4,
    AutoHyperfocal = 5
};
enum class MediaCaptureFocusState { Uninitialized = 0, Lost = 1, Searching = 2, Focused = 3, Failed = 4 };

namespace detail {
class CaptureSession;
}

// Fails with InvalidState once the capture object is closed. Without focus Supported is false,
// the lists are empty, and the operations fail with NotSupported.
class FocusControl {
public:
    explicit FocusControl(std::shared_ptr<detail::CaptureSession> session) : _session(std::move(session)) {}

    bool Supported() const;
    std::vector<FocusPreset> SupportedPresets() const;
    FocusPreset Preset() const;
    // A preset the camera does not list fails with NotSupported.
    foundation::Task<void> SetPresetAsync(FocusPreset preset);
    foundation::Task<void> LockAsync();
    foundation::Task<void> UnlockAsync();
    // Searching while a focus pass runs.
    MediaCaptureFocusState FocusState() const;
    std::vector<FocusMode> SupportedFocusModes() const;
    std::vector<AutoFocusRange> SupportedFocusRanges() const;
    // A mode or range the camera does not list (when it lists any) fails with InvalidArgument.
    void Configure(const FocusSettings& settings);
    foundation::Task<void> FocusAsync();

private:
    std::shared_ptr<detail::CaptureSession> _session;
};

} // namespace vek::media
