/*
 * Joins the callers' capture requests to one camera, with the shared CaptureSession holding the
 * state: the camera, the preview flag, the rotation and the recording reservation. InitializeAsync
 * has to put a camera into the session before preview, photo or recording calls can work, since
 * they fetch it from there and fail without it. A close can arrive while a coroutine waits, so
 * several of them ask the session again after the wait. Encoding, opening the sink and starting
 * the microphone run on the executor. A prepared recording leaves here as a LowLagMediaRecording
 * that shares the session and carries its ticket.
 */
#include "platform/media/MediaCapture.h"

#include "hardware/camera/CameraRegistry.h"
#include "platform/foundation/Executor.h"
#include "platform/foundation/PlatformError.h"
#include "platform/foundation/UnhandledError.h"
#include "platform/media/CaptureSession.h"
#include "platform/media/PhotoEncoder.h"
#include "platform/media/RecordingAudio.h"
#include "platform/media/RecordingSink.h"
#include "platform/media/RotationKey.h"
#include "platform/storage/RandomAccessStream.h"
#include "platform/storage/StorageFile.h"

#include <algorithm>
#include <cctype>

namespace vek::media {

using foundation::ErrorKind;
using foundation::Task;
using foundation::Throw;

namespace {

// The Int32 rotation entry of a property set, if it has one.
std::optional<int32_t> RotationEntry(foundation::MediaPropertySet& properties, const char* operation) {
    auto value = properties.TryLookup(RotationKey);
    // No entry differs from 0 degrees: the preview then keeps its current rotation, and a
    // recording keeps the default of its settings.
    if (!value) {
        return std::nullopt;
    }
    if (value->Type() != foundation::PropertyType::Int32) {
        Throw(ErrorKind::InvalidArgument, std::string(operation) +
                                              ": the rotation entry must be an Int32, not " +
                                              ToString(value->Type()));
    }
    return value->GetInt32();
}

// Ignores case, so "jpeg" passes. The lambda takes an unsigned char because toupper is undefined
// for negative char values.
bool IsJpeg(const std::string& subtype) {
    std::string upper = subtype;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    return upper == "JPEG";
}

} // namespace

MediaCapture::MediaCapture() : _session(std::make_shared<detail::CaptureSession>()) {}

MediaCapture::~MediaCapture() {
    Close();
}

// Opens the camera with the id in the settings, or the registry's first one when the id is empty
// or the settings are null. Once BeginInitialize() has succeeded, the attempt ends in
// FailInitialize() on an error or in CompleteInitialize() with the open camera.
Task<void> MediaCapture::InitializeAsync(std::shared_ptr<MediaCaptureInitializationSettings> settings) {
    auto self = weak_from_this().lock();
    auto session = _session;
    session->SetOwner(weak_from_this(), this);
    // Stays outside the try: if the session refuses to begin, there is no attempt of this call for
    // FailInitialize() to end.
    session->BeginInitialize();
    std::shared_ptr<hardware::CameraDevice> camera;
    try {
        auto& registry = hardware::CameraRegistry::Instance();
        if (registry.AccessDenied()) {
            Throw(ErrorKind::AccessDenied, "InitializeAsync: access to the camera was denied");
        }
        std::string id = settings ? settings->VideoDeviceId() : std::string();
        if (id.empty()) {
            auto cameras = registry.Cameras();
            if (cameras.empty()) {
                Throw(ErrorKind::NotFound, "InitializeAsync: there is no camera");
            }
            camera = cameras.front();
        } else {
            camera = registry.Find(id);
            if (!camera) {
                Throw(ErrorKind::NotFound, "InitializeAsync: no camera has the id '" + id + "'");
            }
        }
        co_await camera->OpenAsync(session);
    } catch (...) {
        session->FailInitialize();
        throw;
    }
    // A Close() during the wait could not reach this camera, as the session did not have it yet.
    // The session then refuses it, and the device just opened has to be closed here.
    if (!session->CompleteInitialize(camera)) {
        camera->Close();
        Throw(ErrorKind::InvalidState, "InitializeAsync: the capture object was closed while it initialised");
    }
}

void MediaCapture::Close() {
    // The session hands back the camera it held; with none, there is no device to close.
    if (auto camera = _session->Close()) {
        camera->Close();
    }
}

Task<void> MediaCapture::StartPreviewAsync() {
    auto self = weak_from_this().lock();
    auto session = _session;
    auto camera = session->Camera("StartPreviewAsync");
    co_await camera->StartPreviewAsync();
    session->Camera("StartPreviewAsync"); // closed meanwhile: report it rather than show frames
    session->SetPreviewing(true);
}

Task<void> MediaCapture::StopPreviewAsync() {
    auto self = weak_from_this().lock();
    auto session = _session;
    auto camera = session->Camera("StopPreviewAsync");
    co_await camera->StopPreviewAsync();
    // Reached only after the camera has stopped; if the stop throws, the preview flag stays as it
    // was.
    session->SetPreviewing(false);
}

std::shared_ptr<media::VideoDeviceController> MediaCapture::VideoDeviceController() const {
    // Called for its check alone: it throws when the session has no camera to give, so no
    // controller is made then.
    _session->Camera("VideoDeviceController");
    return std::make_shared<media::VideoDeviceController>(_session);
}

Task<void>
MediaCapture::SetEncodingPropertiesAsync(MediaStreamType streamType,
                                         std::shared_ptr<IMediaEncodingProperties> properties,
                                         std::shared_ptr<foundation::MediaPropertySet> containerProperties) {
    auto self = weak_from_this().lock();
    auto session = _session;
    (void)containerProperties; // the camera's streams carry no container
    auto camera = session->Camera("SetEncodingPropertiesAsync");
    if (!properties) {
        Throw(ErrorKind::InvalidArgument, "SetEncodingPropertiesAsync: the properties are null");
    }
    // Read before the stream type is looked at, so an entry of the wrong type is refused for the
    // record stream too.
    std::optional<int32_t> rotation = RotationEntry(properties->Properties(), "SetEncodingPropertiesAsync");
    // Only video properties have their size checked, and a 0 leaves that side open: for a
    // 1920x1080 stream, 0x1080 passes and 1280x720 fails.
    if (auto video = std::dynamic_pointer_cast<VideoEncodingProperties>(properties)) {
        auto stream =
            camera->Stream(streamType == MediaStreamType::VideoRecord ? hardware::CameraStream::Record
                                                                      : hardware::CameraStream::Preview);
        if ((video->Width() != 0 && video->Width() != static_cast<uint32_t>(stream.Width)) ||
            (video->Height() != 0 && video->Height() != static_cast<uint32_t>(stream.Height))) {
            Throw(ErrorKind::NotSupported, "SetEncodingPropertiesAsync: the camera streams at " +
                                               std::to_string(stream.Width) + "x" +
                                               std::to_string(stream.Height) + " only");
        }
    }
    // Nothing can be changed on the other streams, so properties that passed the checks succeed
    // here without effect.
    if (streamType != MediaStreamType::VideoPreview) {
        if (rotation) {
            Throw(ErrorKind::NotSupported,
                  "SetEncodingPropertiesAsync: only the preview stream takes a rotation");
        }
        co_return;
    }
    // Without an entry the current rotation is sent to the camera again: 90 stays 90.
    int32_t degrees = rotation.value_or(session->Rotation());
    co_await camera->SetPreviewRotationAsync(degrees);
    session->Camera("SetEncodingPropertiesAsync");
    // Stored last, so that PreviewRotationDegrees() keeps the old value when the camera refuses
    // the new one or the session is closed meanwhile.
    session->SetRotation(degrees);
}

// The checks come before the capture, so a refused call takes no photo. A null type is accepted
// and gives a JPEG; the width and height of a given type are not looked at.
Task<void> MediaCapture::CapturePhotoToStreamAsync(std::shared_ptr<ImageEncodingProperties> type,
                                                   std::shared_ptr<storage::IRandomAccessStream> stream) {
    auto self = weak_from_this().lock();
    auto session = _session;
    auto camera = session->Camera("CapturePhotoToStreamAsync");
    if (!stream) {
        Throw(ErrorKind::InvalidArgument, "CapturePhotoToStreamAsync: the stream is null");
    }
    if (stream->IsClosed() || !stream->CanWrite()) {
        Throw(ErrorKind::InvalidState, "CapturePhotoToStreamAsync: the stream cannot be written");
    }
    if (type && !IsJpeg(type->Subtype())) {
        Throw(ErrorKind::NotSupported, "CapturePhotoToStreamAsync: photos are encoded as JPEG only");
    }
    hardware::VideoFramePtr frame = co_await camera->CapturePhotoAsync();
    // The moment of the capture on the local clock (the one file names follow), and the camera.
    detail::PhotoMetadata metadata{camera->Make(), camera->Model(), foundation::LocalNow()};
    // The in-memory stream is written on the worker; another stream takes the bytes afterwards.
    auto memory = std::dynamic_pointer_cast<storage::InMemoryRandomAccessStream>(stream);
    // GCC 12 may destroy a lambda temporary of a co_await expression twice: name it first.
    auto encode = [frame, memory, metadata = std::move(metadata)] {
        std::vector<uint8_t> bytes = detail::EncodePhoto(*frame, metadata);
        if (memory) {
            memory->Write(bytes);
            // The bytes are in the stream already, so an empty result goes back to the coroutine,
            // which skips its own write.
            bytes.clear();
        }
        return bytes;
    };
    std::vector<uint8_t> jpeg = co_await foundation::RunOnExecutorAsync(std::move(encode));
    if (!memory) {
        co_await stream->WriteAsync(std::move(jpeg));
    }
}

// Checks the request, reserves the session's recording, then prepares the camera, the microphone
// and the sink in that order. The checks come before the reservation, so a refused profile leaves
// no ticket behind.
Task<std::shared_ptr<LowLagMediaRecording>>
MediaCapture::PrepareLowLagRecordToStorageFileAsync(std::shared_ptr<MediaEncodingProfile> profile,
                                                    std::shared_ptr<storage::StorageFile> file) {
    auto self = weak_from_this().lock();
    auto session = _session;
    auto camera = session->Camera("PrepareLowLagRecordToStorageFileAsync");
    if (!profile || !file) {
        Throw(ErrorKind::InvalidArgument,
              "PrepareLowLagRecordToStorageFileAsync: the profile and the file are required");
    }
    auto stream = camera->Stream(hardware::CameraStream::Record);
    RecordingSinkSettings settings;
    settings.Path = file->Path();
    settings.Folder = file->Folder();
    settings.Name = file->Name();
    settings.Width = stream.Width;
    settings.Height = stream.Height;
    settings.FramesPerSecond = stream.FramesPerSecond;
    // A profile without video properties records at the camera's size with the default rotation of
    // the settings.
    if (auto video = profile->Video()) {
        if ((video->Width() != 0 && video->Width() != static_cast<uint32_t>(stream.Width)) ||
            (video->Height() != 0 && video->Height() != static_cast<uint32_t>(stream.Height))) {
            Throw(ErrorKind::NotSupported, "PrepareLowLagRecordToStorageFileAsync: the camera records at " +
                                               std::to_string(stream.Width) + "x" +
                                               std::to_string(stream.Height));
        }
        auto rotation = RotationEntry(video->Properties(), "PrepareLowLagRecordToStorageFileAsync");
        if (rotation) {
            int r = *rotation;
            // 360 is accepted and passed on unchanged; 45 or -90 is refused.
            if (r != 0 && r != 90 && r != 180 && r != 270 && r != 360) {
                Throw(ErrorKind::InvalidArgument, "PrepareLowLagRecordToStorageFileAsync: a rotation must be "
                                                  "0, 90, 180, 270 or 360 degrees");
            }
            settings.RotationDegrees = r;
        }
    }
    // Taken before the first wait: a second prepare meanwhile fails instead of taking the camera's
    // record stream from this one.
    uint64_t ticket = session->ReserveRecording("PrepareLowLagRecordToStorageFileAsync");
    // Made before the sink because the callback below is part of the settings the sink is opened
    // with. Its Sink field is null until the open has returned, so a failure during the open is
    // passed on with a null sink.
    auto failure = std::make_shared<detail::RecordingFailure>();
    // Weak, so that the callback held in the sink's settings does not keep the session alive. When
    // the session is gone, the failure goes to the unhandled error report instead.
    std::weak_ptr<detail::CaptureSession> weakSession = session;
    settings.OnFailure = [weakSession, failure](const std::string& message) {
        // Set before the failure is passed on, so that a finish running from then on does not
        // report it a second time.
        failure->Reported = true;
        if (auto alive = weakSession.lock()) {
            alive->OnRecordingFailed(failure->Sink.load(), message);
        } else {
            foundation::ReportUnhandledError(std::make_exception_ptr(
                foundation::PlatformError(ErrorKind::General, "recording failed: " + message)));
        }
    };
    std::shared_ptr<IRecordingSink> sink;
    std::shared_ptr<detail::RecordingAudio> audio;
    try {
        co_await camera->PrepareRecordAsync();
        // The recording's sound: the microphone is started now so that it is running when the
        // first frame comes; without one the video is recorded without sound.
        auto startAudio = [] { return detail::StartRecordingAudio(); };
        audio = co_await foundation::RunOnExecutorAsync(std::move(startAudio));
        if (audio) {
            // Has to be set before the open lambda is made, as that copies the settings. Without a
            // microphone the field keeps its default.
            settings.AudioChannels = audio->Channels();
        }
        auto open = [settings] { return std::shared_ptr<IRecordingSink>(OpenRecordingSink(settings)); };
        sink = co_await foundation::RunOnExecutorAsync(std::move(open));
        failure->Sink = sink.get();
        // The session may have been closed during the waits. No recording object exists yet to
        // finish the sink, so it is done here; the throw then lets the handler below stop the
        // microphone and release the ticket.
        if (session->IsClosed()) {
            sink->Finish();
            Throw(ErrorKind::InvalidState,
                  "PrepareLowLagRecordToStorageFileAsync: the capture object is closed");
        }
    } catch (...) {
        if (audio) {
            audio->Stop();
        }
        // Otherwise the reservation would outlive the failed prepare and stand in the way of the
        // next one.
        session->ReleaseRecording(ticket);
        throw;
    }
    if (audio) {
        // Comes before the return, which moves the sink away and would leave a null pointer to
        // attach.
        audio->Attach(sink);
    }
    // From here the recording answers for the ticket and the microphone: its finish, or else its
    // destructor, releases the one and stops the other.
    co_return std::make_shared<LowLagMediaRecording>(session, std::move(sink), settings.Path, ticket, failure,
                                                     std::move(audio));
}

hardware::VideoFramePtr MediaCapture::LatestPreviewFrame() const {
    return _session->LatestFrame();
}

bool MediaCapture::SetPreviewFrameArrived(std::function<void()> arrived) {
    _session->SetFrameArrived(std::move(arrived));
    return true;
}

int MediaCapture::PreviewRotationDegrees() const {
    return _session->Rotation();
}

std::string MediaCapture::VideoDeviceId() const {
    // TryCamera() is used so that a missing camera gives an empty id rather than an error.
    auto camera = _session->TryCamera();
    return camera ? camera->Id() : std::string();
}

} // namespace vek::media
