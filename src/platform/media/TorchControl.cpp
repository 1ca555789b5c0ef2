#include "platform/media/TorchControl.h"

#include "platform/media/CaptureSession.h"

namespace vek::media {

bool TorchControl::Supported() const {
    return _session->Camera("TorchControl.Supported")->Capabilities().Torch.Supported;
}

bool TorchControl::Enabled() const {
    return _session->Camera("TorchControl.Enabled")->Capabilities().Torch.Enabled;
}

void TorchControl::Enabled(bool enabled) {
    _session->Camera("TorchControl.Enabled")->SetTorchEnabled(enabled);
}

bool TorchControl::PowerSupported() const {
    auto torch = _session->Camera("TorchControl.PowerSupported")->Capabilities().Torch;
    return torch.Supported && torch.PowerSupported;
}

float TorchControl::PowerPercent() const {
    return _session->Camera("TorchControl.PowerPercent")->Capabilities().Torch.PowerPercent;
}

void TorchControl::PowerPercent(float percent) {
    _session->Camera("TorchControl.PowerPercent")->SetTorchPowerPercent(percent);
}

} // namespace vek::media
