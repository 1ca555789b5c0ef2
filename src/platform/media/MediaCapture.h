// The capture object: binds to one camera, runs its preview, takes photos and recordings, and
// gives the camera's controls.
#pragma once

#include "platform/foundation/Event.h"
#include "platform/foundation/Task.h"
#include "platform/media/ImageEncodingProperties.h"
#include "platform/media/LowLagMediaRecording.h"
#include "platform/media/MediaCaptureFailedEventArgs.h"
#include "platform/media/MediaCaptureInitializationSettings.h"
#include "platform/media/MediaEncodingProfile.h"
#include "platform/media/MediaStreamType.h"
#include "platform/media/VideoDeviceController.h"
#include "platform/ui/PreviewSource.h"

#include <memory>

namespace vek::storage {
class IRandomAccessStream;
class StorageFile;
} // namespace vek::storage

namespace vek::media {

namespace detail {
class CaptureSession;
}

// Hold it in a std::shared_ptr (std::make_shared<MediaCapture>()): its operations keep it alive
// while they run, and its events are raised only while someone holds it.
//
// State rules: every operation before a successful InitializeAsync, and every operation and every
// control after Close, fails with PlatformError(InvalidState); a control obtained earlier fails
// the same way and never touches the released camera. Close is harmless when repeated.
class MediaCapture : public ui::IPreviewSource, public std::enable_shared_from_this<MediaCapture> {
public:
    MediaCapture();
    ~MediaCapture() override;
    MediaCapture(const MediaCapture&) = delete;
    MediaCapture& operator=(const MediaCapture&) = delete;

    // Binds to the camera with the settings' VideoDeviceId (empty: the first camera). Fails with
    // AccessDenied when the application may not use cameras, NotFound for an unknown id, and
    // InvalidState when already initialised, closed, or the camera is held by another capture.
    foundation::Task<void> InitializeAsync(std::shared_ptr<MediaCaptureInitializationSettings> settings);
    // Stops the preview and a running recording's frames, and lets the camera go.
    void Close();

    // Raised on a thread of the camera's own, never the UI thread.
    foundation::Event<MediaCapture*, const MediaCaptureFailedEventArgs&> Failed;
    foundation::Event<MediaCapture*> RecordLimitationExceeded;

    foundation::Task<void> StartPreviewAsync();
    foundation::Task<void> StopPreviewAsync();

    std::shared_ptr<media::VideoDeviceController> VideoDeviceController() const;
    // Applies the Int32 entry under RotationKey (when present) of the properties to the preview:
    // PreviewRotationDegrees() then reads it as stored. Only VideoPreview takes a rotation; an
    // entry of another type fails with InvalidArgument. `containerProperties` may be null.
    foundation::Task<void>
    SetEncodingPropertiesAsync(MediaStreamType streamType,
                               std::shared_ptr<IMediaEncodingProperties> properties,
                               std::shared_ptr<foundation::MediaPropertySet> containerProperties);

    // One full-resolution frame as a JPEG image, written at the stream's position. The encoding runs
    // on the executor; nothing goes through a temporary file.
    foundation::Task<void> CapturePhotoToStreamAsync(std::shared_ptr<ImageEncodingProperties> type,
                                                     std::shared_ptr<storage::IRandomAccessStream> stream);

    // Opens the file's recorder (frame size from the camera, rotation from the profile's
    // Video()->Properties() entry under RotationKey). The recording starts with its StartAsync.
    foundation::Task<std::shared_ptr<LowLagMediaRecording>>
    PrepareLowLagRecordToStorageFileAsync(std::shared_ptr<MediaEncodingProfile> profile,
                                          std::shared_ptr<storage::StorageFile> file);

    // ui::IPreviewSource
    hardware::VideoFramePtr LatestPreviewFrame() const override;
    int PreviewRotationDegrees() const override;
    bool SetPreviewFrameArrived(std::function<void()> arrived) override;

    // The camera's id once initialised (empty before).
    std::string VideoDeviceId() const;

private:
    std::shared_ptr<detail::CaptureSession> _session;
};

} // namespace vek::media
