#include "platform/devices/DisplayInformation.h"

#include "platform/devices/DeviceBridge.h"

#include <string>

namespace vek::devices {

std::shared_ptr<DisplayInformation> DisplayInformation::GetForCurrentView() {
    // The devices are made first so that they outlive the view object at exit.
    detail::Devices();
    static detail::ViewSingleton<DisplayInformation> view;
    return view.Get([] {
        auto display = std::make_shared<DisplayInformation>(Token{});
        // The device reports on its own thread and the event goes out there. The handler holds
        // the object only while it raises, so a dropped object is never kept alive by it.
        std::weak_ptr<DisplayInformation> weak = display;
        display->_deviceSubscription =
            detail::Devices().DisplayOrientationChanged.Add([weak](hardware::ScreenOrientation) {
                if (auto self = weak.lock()) {
                    self->OrientationChanged.Raise(self.get(), nullptr);
                }
            });
        return display;
    });
}

DisplayInformation::DisplayInformation(Token) {}

DisplayInformation::~DisplayInformation() {
    detail::Devices().DisplayOrientationChanged.Remove(_deviceSubscription);
}

DisplayOrientations DisplayInformation::CurrentOrientation() const {
    return detail::ToPlatform(detail::Devices().CurrentDisplayOrientation());
}

DisplayOrientations DisplayInformation::NativeOrientation() const {
    return detail::ToPlatform(detail::Devices().NativeDisplayOrientation());
}

double DisplayInformation::RawPixelsPerViewPixel() const {
    return detail::Devices().ScaleFactor();
}

DisplayOrientations DisplayInformation::AutoRotationPreferences() {
    return static_cast<DisplayOrientations>(detail::Devices().AutoRotationPreferences());
}

void DisplayInformation::AutoRotationPreferences(DisplayOrientations value) {
    int flags = static_cast<int>(value);
    detail::Devices().SetAutoRotationPreferences(flags);
    detail::Devices().Log("DisplayInformation.AutoRotationPreferences=" + std::to_string(flags));
}

} // namespace vek::devices
