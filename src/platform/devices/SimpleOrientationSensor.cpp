/*
 * Wraps the simulated sensor in a shared object that translates raw readings into platform values.
 * A device event travels through the subscription made in GetDefault to this object's own
 * OrientationChanged, and the destructor ends that subscription.
 */
#include "platform/devices/SimpleOrientationSensor.h"

#include "platform/devices/DeviceBridge.h"

namespace vek::devices {

std::shared_ptr<SimpleOrientationSensor> SimpleOrientationSensor::GetDefault() {
    // This check also constructs the devices before the static below, so they are destroyed after
    // it and the sensor's destructor can still reach them at exit.
    if (!detail::Devices().Traits().HasOrientationSensor) {
        return nullptr;
    }
    static detail::ViewSingleton<SimpleOrientationSensor> sensor;
    return sensor.Get([] {
        auto made = std::make_shared<SimpleOrientationSensor>(Token{});
        // Raised on the sensor's own thread; the handler holds the object only while it raises.
        std::weak_ptr<SimpleOrientationSensor> weak = made;
        made->_deviceSubscription = detail::Devices().SensorOrientationChanged.Add(
            [weak](hardware::SensorOrientation orientation, foundation::TimePoint timestamp) {
                // The lock fails once the last owner is gone, and the reading is then dropped.
                if (auto self = weak.lock()) {
                    SimpleOrientationSensorOrientationChangedEventArgs args(detail::ToPlatform(orientation),
                                                                            timestamp);
                    self->OrientationChanged.Raise(self.get(), args);
                }
            });
        return made;
    });
}

SimpleOrientationSensor::SimpleOrientationSensor(Token) {}

SimpleOrientationSensor::~SimpleOrientationSensor() {
    detail::Devices().SensorOrientationChanged.Remove(_deviceSubscription);
}

SimpleOrientation SimpleOrientationSensor::GetCurrentOrientation() const {
    return detail::ToPlatform(detail::Devices().CurrentSensorOrientation());
}

} // namespace vek::devices
