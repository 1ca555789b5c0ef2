// A recording prepared against a file: started, stopped, then finished into a complete MP4.
#pragma once

#include "platform/foundation/Task.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace vek::media {

class IRecordingSink;

namespace detail {
class CaptureSession;

// What the recorder's failure callback and the recording share: which sink it is about, and
// whether the failure has been reported already (a finish then does not report it twice).
struct RecordingFailure {
    std::atomic<const IRecordingSink*> Sink{nullptr};
    std::atomic<bool> Reported{false};
};
class RecordingAudio;
} // namespace detail

// States: Prepared -> Started -> Stopped -> Finished.
// - StartAsync only from Prepared (otherwise InvalidState).
// - StopAsync from Started stops the frames; on a Stopped or Finished recording it does nothing
//   (a record-limit stop may follow a user's stop); on a Prepared recording that never started it
//   fails with InvalidState.
// - The microphone (when there is one) runs from the prepare to the stop; its sound is recorded
//   from the start to the stop.
// - FinishAsync completes the file (from Started it stops first); on a Finished recording it does
//   nothing. A recording without a frame leaves no file. Frames the recorder lost because it fell
//   behind are reported (a recording notice) when it finishes; a write failure is reported
//   when it happens, and not again by the finish. After the capture object is closed, Stop and Finish still
//   work without the camera, so the frames recorded so far are kept in a playable file.
class LowLagMediaRecording : public std::enable_shared_from_this<LowLagMediaRecording> {
public:
    enum class State { Prepared, Started, Stopped, Finished };

    // Holds the session's recording reservation `ticket` until it is finished or dropped.
    LowLagMediaRecording(std::shared_ptr<detail::CaptureSession> session,
                         std::shared_ptr<IRecordingSink> sink, std::string path, uint64_t ticket = 0,
                         std::shared_ptr<detail::RecordingFailure> failure = nullptr,
                         std::shared_ptr<detail::RecordingAudio> audio = nullptr);
    ~LowLagMediaRecording();

    foundation::Task<void> StartAsync();
    foundation::Task<void> StopAsync();
    foundation::Task<void> FinishAsync();

    State CurrentState() const;
    const std::string& Path() const { return _path; }
    // Frames the recorder has written so far.
    int64_t FramesWritten() const;

private:
    std::shared_ptr<detail::CaptureSession> _session;
    std::shared_ptr<IRecordingSink> _sink;
    std::string _path;
    uint64_t _ticket;
    std::shared_ptr<detail::RecordingFailure> _failure;
    std::shared_ptr<detail::RecordingAudio> _audio; // null: a recording without sound
    mutable std::mutex _mutex;
    State _state = State::Prepared;
};

} // namespace vek::media
