/*
 * Keeps the host's cameras either as a fixed list or as a function asked at each look; setting one
 * clears the other. Lookups by id go through the same path as listing, and one mutex guards the
 * state.
 */
#include "hardware/camera/CameraRegistry.h"

namespace vek::hardware {

CameraRegistry& CameraRegistry::Instance() {
    static CameraRegistry registry;
    return registry;
}

void CameraRegistry::SetCameras(std::vector<std::shared_ptr<CameraDevice>> cameras) {
    std::lock_guard lock(_mutex);
    _cameras = std::move(cameras);
    _source = nullptr;
}

void CameraRegistry::SetCameraSource(CameraSource source) {
    std::lock_guard lock(_mutex);
    _cameras.clear();
    _source = std::move(source);
}

// Returns a copy of the list, so a later change does not disturb a caller that is still walking
// it.
std::vector<std::shared_ptr<CameraDevice>> CameraRegistry::Cameras() const {
    CameraSource source;
    {
        std::lock_guard lock(_mutex);
        if (!_source) {
            return _cameras;
        }
        source = _source;
    }
    // Asked without the lock: the source may take its own.
    return source();
}

std::shared_ptr<CameraDevice> CameraRegistry::Find(const std::string& id) const {
    for (const auto& camera : Cameras()) {
        // Null entries are skipped, and with duplicate ids the first in list order wins.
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
    _source = nullptr;
    _accessDenied = false;
}

} // namespace vek::hardware
