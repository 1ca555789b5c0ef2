// Choosing the camera by panel, bringing it up, probing what it offers, and the switch buttons.
#include "app/MainPage/MainPage.h"

#include <cstdio>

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
    co_await InitializeCameraCoreAsync(reset);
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
        co_await CleanupCameraCoreAsync();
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
    ZoomSlider->Minimum(zoom()->Min());
    ZoomSlider->Maximum(zoom()->Max());
    ZoomSlider->StepFrequency(zoom()->Step());
    // The camera's own zoom is shown, not sent back to it as a change.
    ZoomSlider->ValueChanged.Remove(Bind(this, &MainPage::ZoomSlider_ValueChanged));
    ZoomSlider->Value(zoom()->Value());
    ZoomSlider->ValueChanged.Add(Bind(this, &MainPage::ZoomSlider_ValueChanged));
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
    char text[32];
    std::snprintf(text, sizeof text, "%.2fx", static_cast<double>(value));
    return text;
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
