// Choosing the camera by panel, bringing it up, probing what it offers, and the switch buttons.
#include "app/MainPage/MainPage.h"

#include "platform/foundation/NumberFormat.h"
#include "platform/foundation/UnhandledError.h"

namespace VEK {

using foundation::Bind;

foundation::Task<std::shared_ptr<media::DeviceInformation>>
MainPage::FindCameraDeviceByPanelAsync(media::Panel desiredPanel) {
    auto devices = co_await media::DeviceInformation::FindAllAsync(media::DeviceClass::VideoCapture);
    for (const auto& device : devices) {
        auto location = device->EnclosureLocation();
        if (location && location->Panel() == desiredPanel) {
            co_return device;
        }
    }
    if (!devices.empty()) {
        co_return devices.front();
    }
    co_return nullptr;
}

foundation::Task<void> MainPage::InitializeCameraAsync(bool reset) {
    auto guard = co_await _cameraLock.AcquireAsync();
    // A bring-up that ends half way still leaves controls that describe the camera held then.
    std::exception_ptr failure;
    try {
        co_await InitializeCameraCoreAsync(reset);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        UpdateCaptureControls();
        std::rethrow_exception(failure);
    }
}

foundation::Task<void> MainPage::InitializeCameraCoreAsync(bool reset) {
    if (Capture() && !reset) {
        co_return;
    }
    auto device = co_await FindCameraDeviceByPanelAsync(_currentCamera);
    if (!device) {
        co_return;
    }
    FocusCanvas->Children().Clear();
    if (reset) {
        // The old camera is closed even when one of its stops failed: the failure is reported and
        // the switch goes on to the camera the user asked for.
        try {
            co_await CleanupCameraCoreAsync();
        } catch (...) {
            foundation::ReportUnhandledError(std::current_exception());
        }
    }

    auto capture = std::make_shared<media::MediaCapture>();
    _mediaCapture.store(capture);
    capture->RecordLimitationExceeded.Add(Bind(this, &MainPage::MediaCapture_RecordLimitationExceeded));
    capture->Failed.Add(Bind(this, &MainPage::MediaCapture_Failed));

    auto settings = std::make_shared<media::MediaCaptureInitializationSettings>();
    settings->VideoDeviceId(device->Id());
    settings->MemoryPreference(media::MediaCaptureMemoryPreference::Auto);
    try {
        co_await capture->InitializeAsync(settings);
        _isInitialized = true;
    } catch (const foundation::PlatformError& e) {
        // A camera the user has not allowed: the page stays without a preview until the next
        // release clears the object and a later start tries again.
        if (e.Kind() != foundation::ErrorKind::AccessDenied) {
            throw;
        }
    }
    if (!_isInitialized) {
        // Denied: the controls stop offering what the released camera could do.
        UpdateCaptureControls();
        co_return;
    }

    auto location = device->EnclosureLocation();
    if (!location || location->Panel() == media::Panel::Unknown) {
        _externalCamera = true;
    } else {
        _externalCamera = false;
        _mirroringPreview = location->Panel() == media::Panel::Front;
        _isSupportedFlashControl = capture->VideoDeviceController()->TorchControl()->Supported();
        SetUpZoom();
        co_await StartFocusAsync();
    }

    co_await StartPreviewAsync();
    UpdateCaptureControls();
    CameraGrid->Visibility(ui::Visibility::Visible);
}

void MainPage::SetUpZoom() {
    auto zoom = [this] { return Capture()->VideoDeviceController()->ZoomControl(); };
    if (!zoom()->Supported()) {
        ZoomPanel->Visibility(ui::Visibility::Collapsed);
        return;
    }
    ZoomPanel->Visibility(ui::Visibility::Visible);
    // The camera keeps its own zoom: neither the new range (which clamps the old camera's value)
    // nor the camera's current value is sent back to it as a change.
    ZoomSlider->ValueChanged.Remove(Bind(this, &MainPage::ZoomSlider_ValueChanged));
    struct Resubscribe {
        MainPage* page;
        ~Resubscribe() { page->ZoomSlider->ValueChanged.Add(Bind(page, &MainPage::ZoomSlider_ValueChanged)); }
    } resubscribe{this};
    ZoomSlider->Minimum(zoom()->Min());
    ZoomSlider->Maximum(zoom()->Max());
    // Cameras report a step of 0 for a zoom that takes any value in its range.
    double step = zoom()->Step();
    ZoomSlider->StepFrequency(step > 0 ? step : 0.0);
    ZoomSlider->Value(zoom()->Value());
    ZoomValue->Text(FormatZoom(zoom()->Value()));
}

foundation::Task<void> MainPage::StartFocusAsync() {
    auto focus = [this] { return Capture()->VideoDeviceController()->FocusControl(); };
    _focusControl = focus()->Supported();
    if (!_focusControl) {
        co_return;
    }
    bool hasManual = false;
    for (auto preset : focus()->SupportedPresets()) {
        hasManual = hasManual || preset == media::FocusPreset::Manual;
    }
    if (!hasManual) {
        co_return;
    }
    _autoFocus = false;
    ShowIcon(FocusButtonImage, "Assets/Buttons/center_focus_weak_white.png");
    co_await focus()->LockAsync();
    co_await focus()->SetPresetAsync(media::FocusPreset::Manual);
}

std::string MainPage::FormatZoom(float value) {
    // "0.00x" in the user's number format.
    return foundation::FormatFixed(static_cast<double>(value), 2) + "x";
}

foundation::FireAndForget MainPage::SwitchToFrontCameraButton_Click(ui::DependencyObject*,
                                                                    const ui::RoutedEventArgs&) {
    _currentCamera = media::Panel::Front;
    co_await InitializeCameraAsync(true);
}

foundation::FireAndForget MainPage::SwitchToRearCameraButton_Click(ui::DependencyObject*,
                                                                   const ui::RoutedEventArgs&) {
    _currentCamera = media::Panel::Back;
    co_await InitializeCameraAsync(true);
}

} // namespace VEK
