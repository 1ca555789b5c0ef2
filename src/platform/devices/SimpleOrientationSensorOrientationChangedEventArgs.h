// What the simple orientation sensor reports with a change: the new orientation and when.
#pragma once

#include "platform/devices/SimpleOrientation.h"
#include "platform/foundation/Clock.h"

namespace vek::devices {

class SimpleOrientationSensorOrientationChangedEventArgs {
public:
    SimpleOrientationSensorOrientationChangedEventArgs(SimpleOrientation orientation,
                                                       foundation::TimePoint timestamp)
        : _orientation(orientation), _timestamp(timestamp) {}

    SimpleOrientation Orientation() const noexcept { return _orientation; }
    foundation::TimePoint Timestamp() const noexcept { return _timestamp; }

private:
    SimpleOrientation _orientation;
    foundation::TimePoint _timestamp;
};

} // namespace vek::devices
