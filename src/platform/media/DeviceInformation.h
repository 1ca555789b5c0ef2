// One device the system lists, and the listing itself (the cameras the host configured, in order).
#pragma once

#include "platform/foundation/Task.h"
#include "platform/media/DeviceClass.h"
#include "platform/media/EnclosureLocation.h"

#include <memory>
#include <string>
#include <vector>

namespace vek::media {

class DeviceInformation {
public:
    DeviceInformation(std::string id, std::string name, std::shared_ptr<media::EnclosureLocation> location)
        : _id(std::move(id)), _name(std::move(name)), _location(std::move(location)) {}

    // VideoCapture (and All) list the cameras in the platform's order; the other classes list
    // nothing on this system (the simulated cameras have no microphone).
    static foundation::Task<std::vector<std::shared_ptr<DeviceInformation>>>
    FindAllAsync(DeviceClass deviceClass);

    const std::string& Id() const { return _id; }
    const std::string& Name() const { return _name; }
    // Null when the device's place is unknown (an external camera).
    std::shared_ptr<media::EnclosureLocation> EnclosureLocation() const { return _location; }

private:
    std::string _id;
    std::string _name;
    std::shared_ptr<media::EnclosureLocation> _location;
};

} // namespace vek::media
