// The device's simple orientation sensor: the orientation now (face up and face down included)
// and its changes, raised on the sensor's own thread.
#pragma once

#include "platform/devices/SimpleOrientation.h"
#include "platform/devices/SimpleOrientationSensorOrientationChangedEventArgs.h"
#include "platform/foundation/Event.h"

#include <memory>

namespace vek::devices {

class SimpleOrientationSensor : public std::enable_shared_from_this<SimpleOrientationSensor> {
public:
    // The device's sensor (the same object on every call until the devices are reset), or null
    // when the device has none.
    static std::shared_ptr<SimpleOrientationSensor> GetDefault();

    ~SimpleOrientationSensor();
    SimpleOrientationSensor(const SimpleOrientationSensor&) = delete;
    SimpleOrientationSensor& operator=(const SimpleOrientationSensor&) = delete;

    SimpleOrientation GetCurrentOrientation() const;

    foundation::Event<SimpleOrientationSensor*, const SimpleOrientationSensorOrientationChangedEventArgs&>
        OrientationChanged;

private:
    struct Token {};

public:
    explicit SimpleOrientationSensor(Token);

private:
    foundation::EventToken _deviceSubscription;
};

} // namespace vek::devices
