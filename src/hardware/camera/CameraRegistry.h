// The cameras the host configured, in the order the platform lists them, and whether the
// application may use them at all.
#pragma once

#include "hardware/camera/CameraDevice.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vek::hardware {

class CameraRegistry {
public:
    static CameraRegistry& Instance();

    void SetCameras(std::vector<std::shared_ptr<CameraDevice>> cameras);
    // Real devices come and go: when a source is set, the cameras are asked of it at every look
    // instead of the list above (SetCameras or Reset clear it).
    using CameraSource = std::function<std::vector<std::shared_ptr<CameraDevice>>()>;
    void SetCameraSource(CameraSource source);
    std::vector<std::shared_ptr<CameraDevice>> Cameras() const;
    // Null when no camera has this id.
    std::shared_ptr<CameraDevice> Find(const std::string& id) const;

    // When set, every capture initialisation is refused with AccessDenied (`--camera-access denied`).
    void SetAccessDenied(bool denied);
    bool AccessDenied() const;

    // Back to no cameras and access allowed (for tests).
    void Reset();

private:
    mutable std::mutex _mutex;
    std::vector<std::shared_ptr<CameraDevice>> _cameras;
    CameraSource _source;
    bool _accessDenied = false;
};

} // namespace vek::hardware
