#include "platform/devices/HardwareButtons.h"

#include "platform/devices/DeviceBridge.h"
#include "platform/ui/CoreDispatcher.h"

namespace vek::devices {

namespace {
void RaiseCameraPressed() {
    CameraEventArgs args;
    HardwareButtons::CameraPressed.Raise(nullptr, args);
}

// A key press is input: it reaches the application through the UI thread's queue, as every input
// does. Without a dispatcher on the pressing thread it is delivered at once.
void DeliverCameraKey() {
    if (auto dispatcher = ui::CoreDispatcher::GetForCurrentThread()) {
        dispatcher->Post(ui::CoreDispatcherPriority::Normal, [] { RaiseCameraPressed(); });
    } else {
        RaiseCameraPressed();
    }
}

void ConnectToDeviceOnce() {
    // The device's key event outlives every reset, so one connection serves the whole process.
    static const foundation::EventToken connection =
        detail::Devices().CameraKeyPressed.Add([] { DeliverCameraKey(); });
    (void)connection;
}
} // namespace

foundation::EventToken CameraPressedEvent::Add(HandlerType handler) {
    ConnectToDeviceOnce();
    return Event::Add(std::move(handler));
}

} // namespace vek::devices
