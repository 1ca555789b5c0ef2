/*
 * Holds the state that the capture object, its recordings and the camera's callbacks share, all
 * under one mutex. The phase runs Created, Initializing, Initialized, and Close can end it from
 * any point. Frames pass from the camera's callbacks to the newest-frame slot or to the current
 * recording sink. Callbacks copy what they need under the lock and call out after releasing it,
 * because the mutex is not recursive and a handler may call back into the session.
 */
#include "platform/media/CaptureSession.h"

#include "platform/foundation/PlatformError.h"
#include "platform/foundation/UnhandledError.h"
#include "platform/media/CaptureStatus.h"
#include "platform/media/MediaCapture.h"
#include "platform/media/RecordingSink.h"

namespace vek::media::detail {

using foundation::ErrorKind;
using foundation::Throw;

void CaptureSession::SetOwner(std::weak_ptr<MediaCapture> owner, MediaCapture* raw) {
    std::lock_guard lock(_mutex);
    // Must be read before the move below empties owner. An object not held by a shared_ptr gives
    // an expired weak_ptr, which selects the raw pointer for events.
    _ownerShared = !owner.expired();
    _owner = std::move(owner);
    _rawOwner = raw;
}

void CaptureSession::BeginInitialize() {
    std::lock_guard lock(_mutex);
    switch (_phase) {
    case Phase::Created:
        _phase = Phase::Initializing;
        return;
    case Phase::Initializing:
        Throw(ErrorKind::InvalidState, "InitializeAsync: the capture object is already being initialised");
    case Phase::Initialized:
        Throw(ErrorKind::InvalidState, "InitializeAsync: the capture object is already initialised");
    case Phase::Closed:
        break;
    }
    Throw(ErrorKind::InvalidState, "InitializeAsync: the capture object is closed");
}

// On false the session keeps no reference to the camera, so a caller that has to close it must
// hold its own.
bool CaptureSession::CompleteInitialize(std::shared_ptr<hardware::CameraDevice> camera) {
    std::lock_guard lock(_mutex);
    if (_phase != Phase::Initializing) {
        return false;
    }
    _camera = std::move(camera);
    _phase = Phase::Initialized;
    // Takes the status mutex while _mutex is held. CaptureStatus never calls back into the
    // session, so the two locks are nested in this order alone.
    NoteCaptureStarted();
    return true;
}

void CaptureSession::FailInitialize() {
    std::lock_guard lock(_mutex);
    // A session closed during initialisation stays Closed; resetting it unconditionally would
    // reopen it.
    if (_phase == Phase::Initializing) {
        _phase = Phase::Created;
    }
}

std::shared_ptr<hardware::CameraDevice> CaptureSession::Close() {
    std::lock_guard lock(_mutex);
    _phase = Phase::Closed;
    _previewing = false;
    _latest.reset();
    _recordSink.reset();
    // The camera is handed out instead of being closed here, since its callbacks need _mutex. The
    // move empties the member, so a second Close returns null.
    return std::move(_camera);
}

std::shared_ptr<hardware::CameraDevice> CaptureSession::Camera(const char* operation) const {
    std::lock_guard lock(_mutex);
    switch (_phase) {
    case Phase::Initialized:
        // The returned reference keeps the device object alive even if Close runs right
        // afterwards, but does not stop it from being closed.
        return _camera;
    case Phase::Closed:
        Throw(ErrorKind::InvalidState, std::string(operation) + ": the capture object is closed");
    case Phase::Created:
    case Phase::Initializing:
        break;
    }
    Throw(ErrorKind::InvalidState, std::string(operation) + ": the capture object is not initialised");
}

std::shared_ptr<hardware::CameraDevice> CaptureSession::TryCamera() const {
    std::lock_guard lock(_mutex);
    return _phase == Phase::Initialized ? _camera : nullptr;
}

bool CaptureSession::IsClosed() const {
    std::lock_guard lock(_mutex);
    return _phase == Phase::Closed;
}

void CaptureSession::SetPreviewing(bool previewing) {
    std::lock_guard lock(_mutex);
    // A request to preview outside Initialized is ignored, and dropping the frame when preview
    // stops keeps LatestFrame from returning an old picture.
    _previewing = previewing && _phase == Phase::Initialized;
    if (!_previewing) {
        _latest.reset();
    }
}

hardware::VideoFramePtr CaptureSession::LatestFrame() const {
    std::lock_guard lock(_mutex);
    return _latest;
}

void CaptureSession::SetRotation(int degrees) {
    std::lock_guard lock(_mutex);
    _rotation = degrees;
}

int CaptureSession::Rotation() const {
    std::lock_guard lock(_mutex);
    return _rotation;
}

uint64_t CaptureSession::ReserveRecording(const char* operation) {
    std::lock_guard lock(_mutex);
    if (_recordingTicket != 0) {
        Throw(ErrorKind::InvalidState,
              std::string(operation) + ": another recording is prepared or running on this capture object");
    }
    // Tickets count up from 1, so a late release cannot free a newer reservation: after ticket 1
    // is released and 2 is given out, releasing 1 again does nothing.
    _recordingTicket = ++_lastTicket;
    return _recordingTicket;
}

void CaptureSession::ReleaseRecording(uint64_t ticket) {
    std::lock_guard lock(_mutex);
    if (ticket != 0 && _recordingTicket == ticket) {
        _recordingTicket = 0;
    }
}

void CaptureSession::OnRecordingFailed(const IRecordingSink* sink, const std::string& message) {
    foundation::ReportUnhandledError(std::make_exception_ptr(
        foundation::PlatformError(ErrorKind::General, "recording failed: " + message)));
    bool receiving = false;
    {
        // The sink is only compared by address, never called. The lock must end before the event
        // below, because OwnerForEvent takes the same mutex. A failure of a sink that no longer
        // receives frames is reported but raises no event.
        std::lock_guard lock(_mutex);
        receiving = sink != nullptr && _recordSink.get() == sink;
    }
    if (receiving) {
        OnRecordLimitationExceeded();
    }
}

void CaptureSession::BeginRecording(const std::shared_ptr<IRecordingSink>& sink) {
    std::lock_guard lock(_mutex);
    // Close has already dropped its sink, so accepting one afterwards would leave a closed session
    // holding it.
    if (_phase != Phase::Initialized) {
        Throw(ErrorKind::InvalidState, "StartAsync: the capture object is closed");
    }
    if (_recordSink) {
        Throw(ErrorKind::InvalidState, "StartAsync: another recording is running on this capture object");
    }
    _recordSink = sink;
}

void CaptureSession::EndRecording(const std::shared_ptr<IRecordingSink>& sink) {
    std::lock_guard lock(_mutex);
    // A frame call that copied the sink before this lock may still deliver its frame after this
    // method returns.
    if (_recordSink == sink) {
        _recordSink.reset();
    }
}

void CaptureSession::SetFrameArrived(std::function<void()> arrived) {
    // An empty function becomes a null pointer, so OnPreviewFrame needs to test just the pointer.
    auto shared = arrived ? std::make_shared<const std::function<void()>>(std::move(arrived)) : nullptr;
    std::lock_guard lock(_mutex);
    _frameArrived = std::move(shared);
}

void CaptureSession::OnPreviewFrame(const hardware::VideoFramePtr& frame) {
    std::shared_ptr<const std::function<void()>> arrived;
    {
        std::lock_guard lock(_mutex);
        if (!_previewing) {
            return;
        }
        // Stored before the notification, so a handler that calls LatestFrame finds this frame or
        // a newer one, unless preview has stopped meanwhile.
        _latest = frame;
        arrived = _frameArrived;
    }
    if (arrived) {
        (*arrived)();
    }
}

void CaptureSession::OnRecordFrame(const hardware::VideoFramePtr& frame) {
    std::shared_ptr<IRecordingSink> sink;
    std::shared_ptr<hardware::CameraDevice> camera;
    {
        // Both are copied under one lock, and the push runs outside it, so a slow sink does not
        // hold up Close or EndRecording.
        std::lock_guard lock(_mutex);
        sink = _recordSink;
        camera = _camera;
    }
    bool paced = camera && camera->PacedByHost();
    if (sink && paced) {
        sink->PushFrameAndWait(frame);
    } else if (sink) {
        sink->PushFrame(frame);
    }
}

// Callers must test raw, not the returned pointer: for an owner not held by a shared_ptr the
// result is null while raw is set. The result has to stay in scope for as long as raw is used.
std::shared_ptr<MediaCapture> CaptureSession::OwnerForEvent(MediaCapture*& raw) const {
    std::lock_guard lock(_mutex);
    raw = nullptr;
    if (_phase != Phase::Initialized) {
        return nullptr;
    }
    if (!_ownerShared) {
        raw = _rawOwner;
        return nullptr;
    }
    // Once the owner was shared, an expired pointer yields null and never falls back to _rawOwner,
    // which would dangle.
    auto owner = _owner.lock();
    raw = owner.get();
    return owner;
}

void CaptureSession::OnFailed(uint32_t code, const std::string& message) {
    // Noted before the event, so a handler can already read the message, and noted even when there
    // is no owner to raise on.
    NoteCaptureFailed(message);
    MediaCapture* raw = nullptr;
    auto keepAlive = OwnerForEvent(raw);
    if (raw) {
        raw->Failed.Raise(raw, MediaCaptureFailedEventArgs(code, message));
    }
}

void CaptureSession::OnRecordLimitationExceeded() {
    MediaCapture* raw = nullptr;
    auto keepAlive = OwnerForEvent(raw);
    if (raw) {
        raw->RecordLimitationExceeded.Raise(raw);
    }
}

} // namespace vek::media::detail
