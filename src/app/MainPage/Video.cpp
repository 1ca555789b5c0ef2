// Starting and stopping a recording into the videos folder, turned by the camera's orientation.
#include "app/MainPage/MainPage.h"

#include "platform/foundation/DateTime.h"
#include "platform/foundation/UnhandledError.h"
#include "platform/media/MediaEncodingProfile.h"

namespace VEK {

foundation::Task<void> MainPage::StartRecordingAsync() {
    std::shared_ptr<storage::StorageFile> videoFile;
    std::shared_ptr<media::LowLagMediaRecording> prepared;
    std::exception_ptr failure;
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
        prepared = _mediaRecording;
        if (_mediaRecording) {
            co_await _mediaRecording->StartAsync();
        }
        _isRecording = true;
        _fileBeforeRecording = LastFileCreated;
        LastFileCreated = videoFile;
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // A recording that cannot start is said so, and leaves neither a file that would pose as a
    // video nor a prepared recording that would keep the camera from the next one.
    foundation::ReportUnhandledError(failure);
    if (prepared) {
        try {
            co_await prepared->FinishAsync();
        } catch (...) {
            foundation::ReportUnhandledError(std::current_exception());
        }
    }
    if (videoFile) {
        try {
            co_await videoFile->DeleteAsync();
        } catch (...) {
            // Already gone: the finish of a recording without a frame removes its file.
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
    // Stopped before its first frame: the recording left no file, and the last capture is again
    // the one before it.
    if (recording->FramesWritten() == 0 && LastFileCreated && LastFileCreated->Path() == recording->Path()) {
        LastFileCreated = _fileBeforeRecording;
    }
}

} // namespace VEK
