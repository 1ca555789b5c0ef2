// The camera's torch: the continuous light that lights the scene while it is on.
#pragma once

#include <memory>

namespace vek::media {

namespace detail {
class CaptureSession;
}

// Every member fails with InvalidState once the capture object is closed. On a camera without a
// torch Supported is false, the getters read off/0, and the setters fail with NotSupported.
class TorchControl {
public:
    explicit TorchControl(std::shared_ptr<detail::CaptureSession> session) : _session(std::move(session)) {}

    bool Supported() const;
    bool Enabled() const;
    void Enabled(bool enabled); // acts at once: the preview brightens
    bool PowerSupported() const;
    float PowerPercent() const;
    void PowerPercent(float percent); // 0 to 100

private:
    std::shared_ptr<detail::CaptureSession> _session;
};

} // namespace vek::media
