// The device events the page listens to while shown: camera key, orientation sensor, display
// orientation and the media controls' sound level (mute releases the camera).
#include "app/MainPage/MainPage.h"

#include "platform/devices/ApiInformation.h"

namespace VEK {

using foundation::Bind;

namespace {
// Registration and removal ask for the same type name, so both take the same branch.
constexpr const char* kHardwareButtonsType = "Windows.Phone.UI.Input.HardwareButtons";
}

void MainPage::RegisterEventHandlers() {
    // Makes a repeated call harmless: without the flag each handler would be added again and one
    // event would run it twice.
    if (_eventsRegistered) {
        return;
    }
    _eventsRegistered = true;
    // The camera key belongs to phones, so its event is touched only where the platform has the
    // type.
    if (devices::ApiInformation::IsTypePresent(kHardwareButtonsType)) {
        devices::HardwareButtons::CameraPressed.Add(Bind(this, &MainPage::HardwareButtons_CameraPressed));
    }
    if (_orientationSensor) {
        _orientationSensor->OrientationChanged.Add(
            Bind(this, &MainPage::OrientationSensor_OrientationChanged));
        // The sensor reports changes only, so the icons are turned once now to fit the orientation
        // already known.
        UpdateButtonOrientation();
    }
    _displayInformation->OrientationChanged.Add(Bind(this, &MainPage::DisplayInformation_OrientationChanged));
    _systemMediaControls->PropertyChanged.Add(Bind(this, &MainPage::SystemMediaControls_PropertyChanged));
}

void MainPage::UnregisterEventHandlers() {
    if (!_eventsRegistered) {
        return;
    }
    // Cleared so that the next RegisterEventHandlers subscribes again; the removals mirror its
    // additions one by one.
    _eventsRegistered = false;
    if (devices::ApiInformation::IsTypePresent(kHardwareButtonsType)) {
        devices::HardwareButtons::CameraPressed.Remove(Bind(this, &MainPage::HardwareButtons_CameraPressed));
    }
    if (_orientationSensor) {
        _orientationSensor->OrientationChanged.Remove(
            Bind(this, &MainPage::OrientationSensor_OrientationChanged));
    }
    _displayInformation->OrientationChanged.Remove(
        Bind(this, &MainPage::DisplayInformation_OrientationChanged));
    _systemMediaControls->PropertyChanged.Remove(Bind(this, &MainPage::SystemMediaControls_PropertyChanged));
}

// Orientation events may arrive on another thread, while elements may be changed only on the UI
// thread, so the turning is queued on the dispatcher.
foundation::Task<void> MainPage::TurnIconsOnUiThreadAsync() {
    // Named before the await: GCC 12 may destroy temporaries of an awaited expression twice.
    auto dispatcher = Dispatcher();
    std::function<void()> turn = [this] { UpdateButtonOrientation(); };
    co_await dispatcher->RunAsync(ui::CoreDispatcherPriority::Normal, std::move(turn));
}

foundation::FireAndForget MainPage::OrientationSensor_OrientationChanged(
    devices::SimpleOrientationSensor*, const devices::SimpleOrientationSensorOrientationChangedEventArgs& e) {
    auto orientation = e.Orientation();
    // A device lying flat has no upright side, so the last orientation is kept: turned to
    // landscape and then laid on a table, the icons stay as they were.
    if (orientation == devices::SimpleOrientation::Faceup ||
        orientation == devices::SimpleOrientation::Facedown) {
        co_return;
    }
    // Stored before the turn is queued, so that the queued work finds the new value.
    _deviceOrientation = orientation;
    co_await TurnIconsOnUiThreadAsync();
}

foundation::FireAndForget MainPage::DisplayInformation_OrientationChanged(devices::DisplayInformation* sender,
                                                                          const void*) {
    // Kept even without a preview; only the rotation call needs a running one. The icons are
    // turned in both cases.
    _displayOrientation = sender->CurrentOrientation();
    if (_isPreviewing) {
        co_await SetPreviewRotationAsync();
    }
    co_await TurnIconsOnUiThreadAsync();
}

foundation::FireAndForget MainPage::SystemMediaControls_PropertyChanged(
    devices::SystemMediaTransportControls* sender,
    const devices::SystemMediaTransportControlsPropertyChangedEventArgs& e) {
    // Read now because e is only a reference and may no longer exist when the queued body runs.
    // The sound level, in contrast, is read inside the body, so the level at that moment counts.
    auto property = e.Property();
    auto dispatcher = Dispatcher();
    std::function<void()> body = [this, sender, property] {
        if (property != devices::SystemMediaTransportControlsProperty::SoundLevel) {
            return;
        }
        // Asked on the UI thread when the body runs, since the user may have left the page after
        // the event was raised.
        if (!IsCurrentPage()) {
            return;
        }
        // The body is a plain function and cannot await, so the task is started on its own and the
        // dispatcher does not wait for the camera.
        foundation::Spawn(SoundLevelChangedAsync(sender->SoundLevel()));
    };
    co_await dispatcher->RunAsync(ui::CoreDispatcherPriority::Normal, std::move(body));
}

// Muting releases the camera; any other level brings it up only if it is not initialised. A change
// between two audible levels with a running camera therefore does nothing.
foundation::Task<void> MainPage::SoundLevelChangedAsync(devices::SoundLevel level) {
    if (level == devices::SoundLevel::Muted) {
        StopCountDown(); // the camera does not come back until the sound does
        co_await CleanupCameraAsync();
    } else if (!_isInitialized) {
        co_await InitializeCameraAsync(false);
    }
}

} // namespace VEK
