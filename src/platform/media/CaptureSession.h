// The state that a capture object shares with its controls, its recordings and the camera's
// callbacks: which camera it holds, whether it is closed, the preview's newest frame and turn,
// and the recording that frames go to. Internal to the media room.
#pragma once

#include "hardware/camera/CameraClient.h"
#include "hardware/camera/CameraDevice.h"

#include <functional>
#include <memory>
#include <mutex>

namespace vek::media {

class IRecordingSink;
class MediaCapture;

namespace detail {

class CaptureSession final : public hardware::CameraClient {
public:
    // Who receives the camera's events. `shared` tells whether the capture object is held by a
    // shared_ptr (then it is only raised on while alive).
    void SetOwner(std::weak_ptr<MediaCapture> owner, MediaCapture* raw);

    // Created -> Initializing; InvalidState when initialised, initialising or closed.
    void BeginInitialize();
    // Initializing -> Initialized; false when Close came meanwhile (the caller lets the camera go).
    bool CompleteInitialize(std::shared_ptr<hardware::CameraDevice> camera);
    // Initializing -> Created after a failed initialisation.
    void FailInitialize();
    // -> Closed; returns the camera to close (null when none was bound).
    std::shared_ptr<hardware::CameraDevice> Close();

    // The bound camera; InvalidState naming `operation` before initialisation and after Close.
    std::shared_ptr<hardware::CameraDevice> Camera(const char* operation) const;
    // The bound camera or null (recordings that outlive their capture object).
    std::shared_ptr<hardware::CameraDevice> TryCamera() const;
    bool IsClosed() const;

    void SetPreviewing(bool previewing);
    hardware::VideoFramePtr LatestFrame() const;
    // Called on the camera's thread after each preview frame that became the newest (null: none).
    void SetFrameArrived(std::function<void()> arrived);
    void SetRotation(int degrees);
    int Rotation() const;

    // One recording at a time per capture object, from its prepare to its finish: a second
    // prepare meanwhile fails with InvalidState (naming `operation`) instead of taking the
    // camera's record stream from the first. Returns the ticket that releases it.
    uint64_t ReserveRecording(const char* operation);
    void ReleaseRecording(uint64_t ticket);

    // A recording's writer failed while frames came in: reported at once, and the capture
    // object's owner told that the recording cannot go on (the record-limit event) while it
    // still receives frames. Runs on the recorder's thread: a handler moves to another thread
    // before it finishes the recording (the page's moves to the UI thread).
    void OnRecordingFailed(const IRecordingSink* sink, const std::string& message);

    // Frames of the record stream go to this sink from now on; InvalidState when another
    // recording receives them.
    void BeginRecording(const std::shared_ptr<IRecordingSink>& sink);
    // Stops frames to `sink` (nothing when another sink is active).
    void EndRecording(const std::shared_ptr<IRecordingSink>& sink);

    // hardware::CameraClient
    void OnPreviewFrame(const hardware::VideoFramePtr& frame) override;
    void OnRecordFrame(const hardware::VideoFramePtr& frame) override;
    void OnFailed(uint32_t code, const std::string& message) override;
    void OnRecordLimitationExceeded() override;

private:
    enum class Phase { Created, Initializing, Initialized, Closed };
    // The capture object to raise on, kept alive for the raise; null when gone or closed.
    std::shared_ptr<MediaCapture> OwnerForEvent(MediaCapture*& raw) const;

    mutable std::mutex _mutex;
    Phase _phase = Phase::Created;
    std::shared_ptr<hardware::CameraDevice> _camera;
    std::weak_ptr<MediaCapture> _owner;
    MediaCapture* _rawOwner = nullptr;
    bool _ownerShared = false;
    bool _previewing = false;
    hardware::VideoFramePtr _latest;
    // Shared so that a frame's call runs outside the lock without copying the function.
    std::shared_ptr<const std::function<void()>> _frameArrived;
    int _rotation = 0;
    std::shared_ptr<IRecordingSink> _recordSink;
    uint64_t _recordingTicket = 0; // the reserving recording's, 0 when free
    uint64_t _lastTicket = 0;
};

} // namespace detail
} // namespace vek::media
