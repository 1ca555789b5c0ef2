// The phone's hardware buttons: the camera key's press, raised on the UI thread.
#pragma once

#include "platform/devices/CameraEventArgs.h"
#include "platform/foundation/Event.h"

namespace vek::devices {

// The camera key's event. Subscribing connects it to the device's key, so a press reaches every
// handler; the press is delivered through the dispatcher of the pressing thread when it has one
// (the UI thread), else at once.
class CameraPressedEvent : public foundation::Event<const void*, const CameraEventArgs&> {
public:
    foundation::EventToken Add(HandlerType handler);
    foundation::EventToken operator+=(HandlerType handler) { return Add(std::move(handler)); }
};

class HardwareButtons {
public:
    HardwareButtons() = delete;

    static inline CameraPressedEvent CameraPressed;
};

} // namespace vek::devices
