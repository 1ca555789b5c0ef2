/*
 * Answers each zoom query from the camera's capabilities as read at that moment, through a helper
 * that puts a fixed 1-to-1 range in place of whatever a camera without zoom reports, while
 * Configure goes past the helper and hands its request straight to the camera.
 */
#include "platform/media/ZoomControl.h"

#include "platform/media/CaptureSession.h"

namespace vek::media {

namespace {
hardware::ZoomCapabilities Zoom(const std::shared_ptr<detail::CaptureSession>& session,
                                const char* operation) {
    auto zoom = session->Camera(operation)->Capabilities().Zoom;
    if (!zoom.Supported) {
        // What a camera without zoom reports: a single factor of 1.
        zoom.Min = zoom.Max = zoom.Value = 1.0f;
        zoom.Step = 0.0f;
        zoom.Modes.clear();
    }
    return zoom;
}
} // namespace

bool ZoomControl::Supported() const {
    return Zoom(_session, "ZoomControl.Supported").Supported;
}
float ZoomControl::Min() const {
    return Zoom(_session, "ZoomControl.Min").Min;
}
float ZoomControl::Max() const {
    return Zoom(_session, "ZoomControl.Max").Max;
}
float ZoomControl::Step() const {
    return Zoom(_session, "ZoomControl.Step").Step;
}
float ZoomControl::Value() const {
    return Zoom(_session, "ZoomControl.Value").Value;
}

std::vector<ZoomTransitionMode> ZoomControl::SupportedModes() const {
    std::vector<ZoomTransitionMode> modes;
    // The loop's reference to Modes keeps the whole returned temporary alive until the loop ends.
    // Each number is cast unchecked, so 2 becomes Smooth.
    for (int mode : Zoom(_session, "ZoomControl.SupportedModes").Modes) {
        modes.push_back(static_cast<ZoomTransitionMode>(mode));
    }
    return modes;
}

void ZoomControl::Configure(const ZoomSettings& settings) {
    _session->Camera("ZoomControl.Configure")
        ->ConfigureZoom(settings.Value(), static_cast<int>(settings.Mode()));
}

} // namespace vek::media
