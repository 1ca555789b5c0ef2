// The camera's zoom: its range and step, the current factor, and changes to it.
#pragma once

#include "platform/media/ZoomSettings.h"

#include <memory>
#include <vector>

namespace vek::media {

namespace detail {
class CaptureSession;
}

// Fails with InvalidState once the capture object is closed. Without zoom Supported is false,
// the range reads 1 to 1, and Configure fails with NotSupported.
class ZoomControl {
public:
    explicit ZoomControl(std::shared_ptr<detail::CaptureSession> session) : _session(std::move(session)) {}

    bool Supported() const;
    float Min() const;
    float Max() const;
    float Step() const;
    float Value() const;
    std::vector<ZoomTransitionMode> SupportedModes() const;
    // Acts at once: the preview is cropped by the factor. A factor outside Min..Max, or a mode the
    // camera does not list (when it lists any), fails with InvalidArgument and changes nothing.
    void Configure(const ZoomSettings& settings);

private:
    std::shared_ptr<detail::CaptureSession> _session;
};

} // namespace vek::media
