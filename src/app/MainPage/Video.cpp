// Starting and stopping a recording into the videos folder, turned by the camera's orientation.
#include "app/MainPage/MainPage.h"

#include "platform/foundation/DateTime.h"
#include "platform/media/MediaEncodingProfile.h"

namespace VEK {

foundation::Task<void> MainPage::StartRecordingAsync() {
    std::shared_ptr<storage::StorageFile> videoFile;
    bool prepared = false;
    try {
        auto name =
            foundation::FormatDateTime(foundation::LocalNow(), FileNamePrefix + "Video_yyyyMMddhhmmss.mp4");
        if (!_captureVideosFolder) {
            foundation::Throw(foundation::ErrorKind::InvalidState, "no videos folder");
        }
        videoFile = co_await _captureVideosFolder->CreateFileAsync(
            name, storage::CreationCollisionOption::GenerateUniqueName);
        auto profile = media::MediaEncodingProfile::CreateMp4(media::VideoEncodingQuality::Auto);
        int rotation = 360 - ConvertDeviceOrientationToDegrees(GetCameraOrientation());
        profile->Video()->Properties().Add(RotationKey, foundation::PropertyValue::CreateInt32(rotation));
        auto capture = Capture();
        if (!capture) {
            foundation::Throw(foundation::ErrorKind::InvalidState, "no camera is held");
        }
        _mediaRecording = co_await capture->PrepareLowLagRecordToStorageFileAsync(profile, videoFile);
        prepared = true;
        if (_mediaRecording) {
            co_await _mediaRecording->StartAsync();
        }
        _isRecording = true;
        LastFileCreated = videoFile;
    } catch (...) {
        // A recording that does not start ends quietly.
    }
    if (videoFile && !prepared) {
        // Nothing was prepared into the file: an empty video would only pose as a capture.
        try {
            co_await videoFile->DeleteAsync();
        } catch (...) {
        }
    }
}

foundation::Task<void> MainPage::StopRecordingAsync() {
    _isRecording = false;
    if (!_mediaRecording) {
        co_return;
    }
    auto recording = _mediaRecording;
    // A recording whose start failed has nothing to stop (the recorder refuses), only to finish.
    if (recording->CurrentState() != media::LowLagMediaRecording::State::Prepared) {
        co_await recording->StopAsync();
    }
    co_await _mediaRecording->FinishAsync();
}

} // namespace VEK
