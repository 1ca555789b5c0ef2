// How the platform's device classes reach the simulated devices: the one device object and the
// conversions between its raw values and the platform's enumerations.
#pragma once

#include "hardware/sensors/SimulatedDevices.h"
#include "platform/devices/DisplayOrientations.h"
#include "platform/devices/SimpleOrientation.h"
#include "platform/devices/SoundLevel.h"

#include <memory>
#include <mutex>

namespace vek::devices::detail {

inline hardware::SimulatedDevices& Devices() {
    return hardware::SimulatedDevices::Instance();
}

// The raw values are numbered as the platform's enumerations, so a conversion keeps the number.
inline DisplayOrientations ToPlatform(hardware::ScreenOrientation o) {
    return static_cast<DisplayOrientations>(o);
}
inline SimpleOrientation ToPlatform(hardware::SensorOrientation o) {
    return static_cast<SimpleOrientation>(o);
}
inline SoundLevel ToPlatform(hardware::AudioLevel l) {
    return static_cast<SoundLevel>(l);
}

// One object per view and device generation: a reset of the devices stands for a new process,
// so the next request makes a fresh object; anyone still holding the old one keeps it.
template <class T> class ViewSingleton {
public:
    template <class Make> std::shared_ptr<T> Get(Make make) {
        uint64_t generation = Devices().Generation();
        std::lock_guard lock(_mutex);
        if (!_object || _generation != generation) {
            _object = make();
            _generation = generation;
        }
        return _object;
    }

private:
    std::mutex _mutex;
    std::shared_ptr<T> _object;
    uint64_t _generation = 0;
};

} // namespace vek::devices::detail
