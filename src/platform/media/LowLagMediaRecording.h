// A recording prepared against a file: started, stopped, then finished into a complete MP4.
#pragma once

#include "platform/foundation/Task.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace vek::media {

class IRecordingSink;

namespace detail {
class CaptureSession;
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
//   nothing. After the capture object is closed, Stop and Finish still work without the camera,
//   so the frames recorded so far are kept in a playable file.
class LowLagMediaRecording : public std::enable_shared_from_this<LowLagMediaRecording> {
public:
    enum class State { Prepared, Started, Stopped, Finished };

    LowLagMediaRecording(std::shared_ptr<detail::CaptureSession> session,
                         std::shared_ptr<IRecordingSink> sink, std::string path,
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
    std::shared_ptr<detail::RecordingAudio> _audio; // null: a recording without sound
    mutable std::mutex _mutex;
    State _state = State::Prepared;
};

} // namespace vek::media
