/*
 * Builds the device list from the cameras in CameraRegistry, one entry per camera; a class other
 * than VideoCapture or All yields an empty list, without an error.
 */
#include "platform/media/DeviceInformation.h"

#include "hardware/camera/CameraRegistry.h"

namespace vek::media {

foundation::Task<std::vector<std::shared_ptr<DeviceInformation>>>
DeviceInformation::FindAllAsync(DeviceClass deviceClass) {
    std::vector<std::shared_ptr<DeviceInformation>> devices;
    if (deviceClass == DeviceClass::VideoCapture || deviceClass == DeviceClass::All) {
        for (const auto& camera : hardware::CameraRegistry::Instance().Cameras()) {
            std::shared_ptr<media::EnclosureLocation> location;
            if (auto panel = camera->Panel()) {
                // The panel is cast by number, so the hardware's panel values must match those of
                // media::Panel.
                location = std::make_shared<media::EnclosureLocation>(static_cast<media::Panel>(*panel));
            }
            devices.push_back(
                std::make_shared<DeviceInformation>(camera->Id(), camera->DisplayName(), location));
        }
    }
    co_return devices;
}

} // namespace vek::media
