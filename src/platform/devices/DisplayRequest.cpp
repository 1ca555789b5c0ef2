/*
 * Counts activations per request object and passes each one on to the device-wide count.
 */
#include "platform/devices/DisplayRequest.h"

#include "platform/devices/DeviceBridge.h"
#include "platform/foundation/PlatformError.h"

namespace vek::devices {

DisplayRequest::~DisplayRequest() {
    // Hands back one device activation for each still counted here, leaving other requests'
    // activations in force.
    for (; _active > 0; --_active) {
        detail::Devices().RemoveDisplayRequest();
    }
}

void DisplayRequest::RequestActive() {
    {
        std::lock_guard lock(_mutex);
        ++_active;
    }
    detail::Devices().Log("DisplayRequest.RequestActive");
    detail::Devices().AddDisplayRequest();
}

void DisplayRequest::RequestRelease() {
    {
        // Check and decrement share one lock, so two threads cannot both release the last
        // activation. A refused release throws before the log or device count changes.
        std::lock_guard lock(_mutex);
        if (_active == 0) {
            foundation::Throw(foundation::ErrorKind::InvalidState,
                              "the display request is released more often than it was activated");
        }
        --_active;
    }
    detail::Devices().Log("DisplayRequest.RequestRelease");
    detail::Devices().RemoveDisplayRequest();
}

int DisplayRequest::ActiveCount() const {
    std::lock_guard lock(_mutex);
    return _active;
}

} // namespace vek::devices
