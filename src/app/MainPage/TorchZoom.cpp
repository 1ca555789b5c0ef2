// The torch button and the zoom slider, acting at once on the current camera.
#include "app/MainPage/MainPage.h"

#include "platform/foundation/UnhandledError.h"

#include <algorithm>

namespace VEK {

void MainPage::FlashSwitchButton_Click(ui::DependencyObject*, const ui::RoutedEventArgs&) {
    // A click has no caller to take a camera failure: it is reported, never thrown into the input loop.
    try {
        SwitchTorch();
    } catch (...) {
        foundation::ReportUnhandledError(std::current_exception());
    }
}

void MainPage::SwitchTorch() {
    auto capture = Capture();
    if (!capture || !_isInitialized) {
        return; // the button outlives a released or denied camera; there is no torch to switch then
    }
    auto torch = capture->VideoDeviceController()->TorchControl();
    if (!torch->Supported()) {
        return; // kept on offer after a switch to a camera without a torch
    }
    if (torch->Enabled()) {
        torch->Enabled(false);
        ShowIcon(FlashSwitchImage, "/Assets/Buttons/flash_on_white.png");
    } else {
        torch->Enabled(true);
        if (torch->PowerSupported()) {
            torch->PowerPercent(100.0f);
        }
        ShowIcon(FlashSwitchImage, "/Assets/Buttons/flash_off_white.png");
    }
}

void MainPage::ZoomSlider_ValueChanged(ui::DependencyObject* sender,
                                       const ui::RangeBaseValueChangedEventArgs&) {
    if (auto* slider = dynamic_cast<ui::Slider*>(sender)) {
        // As for the torch: a failed zoom change is reported, never thrown at the slider's user.
        try {
            ChangeZoomValue(static_cast<float>(slider->Value()));
        } catch (...) {
            foundation::ReportUnhandledError(std::current_exception());
        }
    }
}

void MainPage::ChangeZoomValue(float value) {
    media::ZoomSettings settings;
    settings.Value(value);
    auto capture = Capture();
    if (!capture || !_isInitialized) {
        return;
    }
    auto zoom = capture->VideoDeviceController()->ZoomControl();
    if (!zoom->Supported()) {
        return;
    }
    auto modes = zoom->SupportedModes();
    auto mode = media::ZoomTransitionMode::Auto; // what a camera listing no modes gets
    if (std::find(modes.begin(), modes.end(), media::ZoomTransitionMode::Smooth) != modes.end()) {
        mode = media::ZoomTransitionMode::Smooth;
    } else if (!modes.empty()) {
        mode = modes.front();
    }
    settings.Mode(mode);
    zoom->Configure(settings);
    ZoomValue->Text(FormatZoom(value));
}

} // namespace VEK
