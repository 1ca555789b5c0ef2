#include "hardware/camera/CameraRegistry.h"

namespace vek::hardware {

CameraRegistry& CameraRegistry::Instance() {
    static CameraRegistry registry;
    return registry;
}

void CameraRegistry::SetCameras(std::vector<std::shared_ptr<CameraDevice>> cameras) {
    std::lock_guard lock(_mutex);
    _cameras = std::move(cameras);
}

std::vector<std::shared_ptr<CameraDevice>> CameraRegistry::Cameras() const {
    std::lock_guard lock(_mutex);
    return _cameras;
}

std::shared_ptr<CameraDevice> CameraRegistry::Find(const std::string& id) const {
    std::lock_guard lock(_mutex);
    for (const auto& camera : _cameras) {
        if (camera && camera->Id() == id) {
            return camera;
        }
    }
    return nullptr;
}

void CameraRegistry::SetAccessDenied(bool denied) {
    std::lock_guard lock(_mutex);
    _accessDenied = denied;
}

bool CameraRegistry::AccessDenied() const {
    std::lock_guard lock(_mutex);
    return _accessDenied;
}

void CameraRegistry::Reset() {
    std::lock_guard lock(_mutex);
    _cameras.clear();
    _accessDenied = false;
}

} // namespace vek::hardware
