/*
 * Turns the focus calls into requests to the session's camera and converts between the platform's
 * enums and the camera's plain integers. Queries go through Focus(), which reads the camera's
 * capabilities afresh for every call; the operations ask the session for the camera themselves and
 * hand the work on. Nothing is cached here, so the session decides whether a call can go through.
 */
#include "platform/media/FocusControl.h"

#include "platform/media/CaptureSession.h"

namespace vek::media {

namespace {
hardware::FocusCapabilities Focus(const std::shared_ptr<detail::CaptureSession>& session,
                                  const char* operation) {
    // A copy, so clearing the lists below changes this answer and not the camera's own
    // capabilities.
    auto focus = session->Camera(operation)->Capabilities().Focus;
    if (!focus.Supported) {
        focus.Presets.clear();
        focus.Modes.clear();
        focus.Ranges.clear();
    }
    return focus;
}

// The numbers are cast unchecked, so the camera must number its values as the enums do: for
// FocusPreset, {1, 3} becomes Manual and AutoNormal.
template <class E> std::vector<E> Convert(const std::vector<int>& values) {
    std::vector<E> result;
    for (int value : values) {
        result.push_back(static_cast<E>(value));
    }
    return result;
}
} // namespace

bool FocusControl::Supported() const {
    return Focus(_session, "FocusControl.Supported").Supported;
}

std::vector<FocusPreset> FocusControl::SupportedPresets() const {
    return Convert<FocusPreset>(Focus(_session, "FocusControl.SupportedPresets").Presets);
}

FocusPreset FocusControl::Preset() const {
    // Read as it stands even without focus support: Focus() empties the lists only.
    return static_cast<FocusPreset>(Focus(_session, "FocusControl.Preset").Preset);
}

foundation::Task<void> FocusControl::SetPresetAsync(FocusPreset preset) {
    auto camera = _session->Camera("FocusControl.SetPresetAsync");
    co_await camera->SetFocusPresetAsync(static_cast<int>(preset));
}

foundation::Task<void> FocusControl::LockAsync() {
    auto camera = _session->Camera("FocusControl.LockAsync");
    co_await camera->LockFocusAsync();
}

foundation::Task<void> FocusControl::UnlockAsync() {
    auto camera = _session->Camera("FocusControl.UnlockAsync");
    co_await camera->UnlockFocusAsync();
}

MediaCaptureFocusState FocusControl::FocusState() const {
    return static_cast<MediaCaptureFocusState>(Focus(_session, "FocusControl.FocusState").State);
}

std::vector<FocusMode> FocusControl::SupportedFocusModes() const {
    return Convert<FocusMode>(Focus(_session, "FocusControl.SupportedFocusModes").Modes);
}

std::vector<AutoFocusRange> FocusControl::SupportedFocusRanges() const {
    return Convert<AutoFocusRange>(Focus(_session, "FocusControl.SupportedFocusRanges").Ranges);
}

void FocusControl::Configure(const FocusSettings& settings) {
    // Continuous with Macro, for example, reaches the camera as 2 and 1.
    _session->Camera("FocusControl.Configure")
        ->ConfigureFocus(static_cast<int>(settings.Mode()), static_cast<int>(settings.AutoFocusRange()));
}

foundation::Task<void> FocusControl::FocusAsync() {
    auto camera = _session->Camera("FocusControl.FocusAsync");
    co_await camera->FocusAsync();
}

} // namespace vek::media
