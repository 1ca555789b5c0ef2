// The shutter (button and hardware camera key) and the switch between photo and video mode.
#include "app/MainPage/MainPage.h"

namespace VEK {

foundation::FireAndForget MainPage::TakeButton_Click(ui::DependencyObject*, const ui::RoutedEventArgs&) {
    co_await ShutterAsync(false);
}

foundation::FireAndForget MainPage::HardwareButtons_CameraPressed(const void*,
                                                                  const devices::CameraEventArgs&) {
    co_await ShutterAsync(true);
}

// The mode decides first, then the self-timer in photo mode or _isRecording in video mode. A
// failure of the capture or of the stop is not caught here: it reaches the awaiting handler, and
// the steps after it are skipped.
foundation::Task<void> MainPage::ShutterAsync(bool fromCameraKey) {
    FocusCanvas->Children().Clear();
    if (_cameraMode) {
        // With a delay set, a press only starts or cancels the countdown, and ShootTimer_Tick
        // takes the photo. A TimerInterval of 3 shows 3, 2, 1, 0, and the photo follows on the
        // fourth tick.
        if (TimerInterval != 0) {
            if (!ShootTimer->IsEnabled()) {
                SetShootTimer();
            } else {
                ShootTimer->Stop();
                CountDownPanel->Visibility(ui::Visibility::Collapsed);
                TimerButton->Visibility(ui::Visibility::Visible);
            }
            co_return;
        }
        co_await TakePhotoAsync();
        // A photo that was captured but not saved does not throw, and LastFileCreated is then
        // still the earlier file.
        co_await ChangeGalleryButtonImage(LastFileCreated);
        co_return;
    }
    if (fromCameraKey) {
        co_return; // the key is a photo shutter only
    }
    if (!_isRecording) {
        ShowIcon(TakeButtonImage, "/Assets/Buttons/take_video_recording.png");
        // A failed start is reported inside and returns normally, so only _isRecording tells the
        // outcome.
        co_await StartRecordingAsync();
        // What is true once the start is over (a press meanwhile may have shown otherwise).
        if (!_cameraMode) {
            ShowIcon(TakeButtonImage, _isRecording ? "/Assets/Buttons/take_video_recording.png"
                                                   : "/Assets/Buttons/take_video.png");
        }
    } else {
        ShowIcon(TakeButtonImage, "/Assets/Buttons/take_video.png");
        co_await StopRecordingAsync();
        // Read after the stop, which may put LastFileCreated back to the earlier capture when no
        // frame was written.
        co_await ChangeGalleryButtonImage(LastFileCreated);
        UpdateCaptureControls();
    }
}

void MainPage::SwitchCameraVideoButton_Click(ui::DependencyObject*, const ui::RoutedEventArgs&) {
    if (_cameraMode) {
        _cameraMode = false;
        TakeButtonText->Visibility(ui::Visibility::Collapsed);
        TimerButton->Visibility(ui::Visibility::Collapsed);
        ShowIcon(SwitchCameraVideoImage, "/Assets/Buttons/photo_camera_white.png");
        ShowIcon(TakeButtonImage, "/Assets/Buttons/take_video.png");
    } else {
        _cameraMode = true;
        ShowIcon(SwitchCameraVideoImage, "/Assets/Buttons/videocam_white.png");
        ShowIcon(TakeButtonImage, "/Assets/Buttons/launcher_take_photo.png");
        // TimerInterval outlives video mode, so the delay chosen before shows again.
        TakeButtonText->Visibility(TimerInterval != 0 ? ui::Visibility::Visible : ui::Visibility::Collapsed);
        TimerButton->Visibility(ui::Visibility::Visible);
    }
}

} // namespace VEK
