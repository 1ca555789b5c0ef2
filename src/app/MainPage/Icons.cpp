// The controls that turn in place with the device while the display stays in portrait.
#include "app/MainPage/MainPage.h"

#include "platform/ui/AnimationSet.h"

namespace VEK {

void MainPage::UpdateButtonOrientation() {
    int device = ConvertDeviceOrientationToDegrees(_deviceOrientation.load());
    int display = ConvertDisplayOrientationToDegrees(_displayOrientation.load());
    if (_displayInformation->NativeOrientation() == devices::DisplayOrientations::Portrait) {
        device -= 90;
    }
    // Adding 360 keeps the sum positive, since % keeps a negative sign in C++ and device can be
    // -90. On a native portrait device held upright, 360 + 90 - 90 gives 0; turned 90 degrees
    // counterclockwise, 360 + 90 + 0 gives 90.
    int angle = (360 + display + device) % 360;

    const std::shared_ptr<ui::UIElement> turned[] = {
        TakeButton,
        FlashSwitchButton,
        TimerButton,
        SwitchCameraVideoButton,
        SwitchToFrontCameraButton,
        SwitchToRearCameraButton,
        FocusButton,
        GalleryButton,
        ZoomValue,
        TimerPanel,
        CountDownPanel,
    };
    for (const auto& element : turned) {
        ui::AnimationSet(element).Rotate(static_cast<float>(angle), 0.0f, 0.0f, 350.0, 0.0).Start();
    }
}

} // namespace VEK
