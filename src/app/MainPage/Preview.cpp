// The live preview, the release of the camera, the capture object's events and the refresh of the
// capture controls from the page's flags.
#include "app/MainPage/MainPage.h"

namespace VEK {

using foundation::Bind;

namespace {
constexpr const char* kTorchOnIcon = "/Assets/Buttons/flash_off_white.png"; // lit: next press turns it off
constexpr const char* kTorchOffIcon = "/Assets/Buttons/flash_on_white.png"; // unlit: next press turns it on
} // namespace

foundation::Task<void> MainPage::StartPreviewAsync() {
    auto capture = Capture();
    _displayRequest->RequestActive();
    PreviewControl->Source(capture);
    PreviewControl->FlowDirection(_mirroringPreview ? ui::FlowDirection::RightToLeft
                                                    : ui::FlowDirection::LeftToRight);
    try {
        co_await capture->StartPreviewAsync();
    } catch (...) {
        // A preview that never started must not keep the display awake or show a dead source.
        PreviewControl->Source(nullptr);
        _displayRequest->RequestRelease();
        throw;
    }
    _isPreviewing = true;
    co_await SetPreviewRotationAsync();
}

foundation::Task<void> MainPage::StopPreviewAsync() {
    _isPreviewing = false;
    std::exception_ptr failure;
    try {
        co_await Capture()->StopPreviewAsync();
    } catch (...) {
        failure = std::current_exception();
    }
    // Detaching and releasing happen whether or not the camera stopped cleanly, so the display
    // request never outlives the preview.
    // Named before the await: GCC 12 may destroy temporaries of an awaited expression twice.
    auto dispatcher = Dispatcher();
    std::function<void()> detach = [this] {
        PreviewControl->Source(nullptr);
        _displayRequest->RequestRelease();
    };
    co_await dispatcher->RunAsync(ui::CoreDispatcherPriority::Normal, std::move(detach));
    if (failure) {
        std::rethrow_exception(failure);
    }
}

foundation::Task<void> MainPage::CleanupCameraAsync() {
    auto guard = co_await _cameraLock.AcquireAsync();
    // Whatever the release's outcome, the controls stop offering the camera that is gone.
    std::exception_ptr failure;
    try {
        co_await CleanupCameraCoreAsync();
    } catch (...) {
        failure = std::current_exception();
    }
    UpdateCaptureControls();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

foundation::Task<void> MainPage::CleanupCameraCoreAsync() {
    std::exception_ptr failure;
    if (_isInitialized) {
        try {
            if (_isRecording) {
                co_await StopRecordingAsync();
            }
        } catch (...) {
            failure = std::current_exception();
        }
        try {
            if (_isPreviewing) {
                co_await StopPreviewAsync();
            }
        } catch (...) {
            failure = failure ? failure : std::current_exception();
        }
        _isInitialized = false;
    }
    // The camera is closed even when a stop failed: a half-released camera would stay held until
    // the process ends.
    if (auto capture = Capture()) {
        capture->RecordLimitationExceeded.Remove(
            Bind(this, &MainPage::MediaCapture_RecordLimitationExceeded));
        capture->Failed.Remove(Bind(this, &MainPage::MediaCapture_Failed));
        capture->Close();
        _mediaCapture.store(nullptr);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

foundation::FireAndForget MainPage::MediaCapture_Failed(media::MediaCapture* sender,
                                                        const media::MediaCaptureFailedEventArgs&) {
    // Which object failed is taken now, while the raise keeps it alive: by the time the handler
    // has the camera, a switch may have put a healthy one in its place.
    std::weak_ptr<media::MediaCapture> failed;
    if (sender != nullptr) {
        failed = sender->weak_from_this();
    }
    // The release runs on the UI thread, where it is queued behind any bring-up or release that
    // is under way instead of overlapping it.
    auto dispatcher = Dispatcher();
    co_await foundation::ResumeOn{dispatcher.get()};
    std::exception_ptr failure;
    {
        auto guard = co_await _cameraLock.AcquireAsync();
        auto held = Capture();
        if (held && held == failed.lock()) {
            StopCountDown(); // nothing brings the camera back by itself
            try {
                co_await CleanupCameraCoreAsync();
            } catch (...) {
                failure = std::current_exception();
            }
        }
        UpdateCaptureControls();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

foundation::FireAndForget MainPage::MediaCapture_RecordLimitationExceeded(media::MediaCapture* sender) {
    std::weak_ptr<media::MediaCapture> limited;
    if (sender != nullptr) {
        limited = sender->weak_from_this();
    }
    // The stop runs on the UI thread, queued like every other camera step, so it never overlaps
    // a release's own stop of the same recording.
    auto dispatcher = Dispatcher();
    co_await foundation::ResumeOn{dispatcher.get()};
    auto guard = co_await _cameraLock.AcquireAsync();
    auto held = Capture();
    // A stop already made (by the user, a release or a switch) is not made twice; a recording whose
    // start failed is still there to be finished.
    bool unstarted =
        _mediaRecording && _mediaRecording->CurrentState() == media::LowLagMediaRecording::State::Prepared;
    if (!held || held != limited.lock() || (!_isRecording && !unstarted)) {
        co_return;
    }
    co_await StopRecordingAsync();
    // The shutter shows that nothing records any more (a limit, or a disk that filled up).
    if (!_cameraMode && !_isRecording) {
        ShowIcon(TakeButtonImage, "/Assets/Buttons/take_video.png");
    }
    UpdateCaptureControls();
}

void MainPage::UpdateCaptureControls() {
    TakeButton->IsEnabled(_isPreviewing);

    if (_isSupportedFlashControl) {
        FlashSwitchButton->Visibility(ui::Visibility::Visible);
        // A released camera's torch is off; its state is never read from a closed object, nor
        // from one whose initialisation was denied.
        auto capture = Capture();
        bool lit = capture && _isInitialized && capture->VideoDeviceController()->TorchControl()->Enabled();
        ShowIcon(FlashSwitchImage, lit ? kTorchOnIcon : kTorchOffIcon);
    } else {
        FlashSwitchButton->Visibility(ui::Visibility::Collapsed);
    }

    if (_isSupportedFrontCamera) {
        if (_currentCamera == media::Panel::Front) {
            SwitchToRearCameraButton->Visibility(ui::Visibility::Visible);
            SwitchToFrontCameraButton->Visibility(ui::Visibility::Collapsed);
        } else if (_currentCamera == media::Panel::Back) {
            SwitchToFrontCameraButton->Visibility(ui::Visibility::Visible);
            SwitchToRearCameraButton->Visibility(ui::Visibility::Collapsed);
        }
    }

    FocusButton->Visibility(_focusControl ? ui::Visibility::Visible : ui::Visibility::Collapsed);
}

} // namespace VEK
