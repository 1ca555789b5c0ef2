// The MP4 recorder: encodes I420 camera frames to H.264 (libx264) and microphone sound to AAC on a
// worker thread of its own and writes them, interleaved in capture order, to a crash-safe
// fragmented MP4 file whose video track carries the recording's rotation.
#pragma once

#include "hardware/VideoFrame.h"
#include "hardware/audio/AudioBlock.h"

#include <fcntl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vek::media {

struct Mp4RecorderSettings {
    // The file, relative to `Folder`: a plain name inside a held folder, or a path (with
    // Folder left at the current directory).
    std::string Path;
    int Width = 0;  // even
    int Height = 0; // even
    int FramesPerSecond = 30;
    // The stored rotation value: 360, 270, 180 or 90 (360 is the identity). Written as the track's
    // display matrix (a stored 90 is shown turned 90 degrees clockwise) and kept exactly as
    // container metadata.
    int RotationDegrees = 360;
    // The folder descriptor the file is opened in (borrowed: the recorder keeps its own copy).
    int Folder = AT_FDCWD;
    // Called once, on the recorder's thread, as soon as writing fails (a full disk, a file-size
    // limit); the file then ends at its last whole fragment and later frames are dropped. It must
    // not finish the recorder itself (Finish refuses on that thread).
    std::function<void(const std::string& message)> OnFailure = nullptr;
    // 0: no sound track; 1 or 2: an AAC track of that many channels beside the video.
    int AudioChannels = 0;
};

// The steps of a finish, for tests that stop a process at each of them.
enum class FinishStep { FragmentsComplete, TemporaryCreated, TemporaryWritten, Renamed };
using FinishStepHook = void (*)(FinishStep);
void SetFinishStepHook(FinishStepHook hook);

class Mp4Recorder {
public:
    // Creates the file and starts the encoder thread. Throws foundation::PlatformError
    // (InvalidArgument for bad settings, General when the file or the encoder cannot be opened).
    static std::unique_ptr<Mp4Recorder> Open(const Mp4RecorderSettings& settings);

    // Any thread. Queues the frame for the encoder thread; the frames' TimestampUs drive the
    // timing (the first frame is time zero). Frames of another size, frames whose timestamp does
    // not advance, and frames pushed after Finish are dropped. If the encoder falls behind, the
    // oldest queued frames are dropped so memory stays bounded.
    void PushFrame(hardware::VideoFramePtr frame);
    // The same, but never drops for lack of room: returns once the frame is written (or refused).
    // For cameras timed by the host's virtual clock, whose time must not pass the encoder.
    void PushFrameAndWait(hardware::VideoFramePtr frame);

    // Any thread. Queues microphone sound (48 kHz, the settings' channel count) stamped on the
    // frames' clock; the track starts with the first frame and keeps in step with it. Ignored
    // without a sound track and after EndAudio or Finish.
    void PushAudio(hardware::AudioBlockPtr block);
    // The microphone is gone: the sound track ends with what it gave, the video goes on.
    void EndAudio();

    // Blocks until every queued frame is encoded and the file is complete and closed: the
    // fragments written while recording are rewritten into a plain MP4 whose header states the
    // duration and indexes every sample (in a temporary beside the file, renamed over it, so
    // the name always holds a playable file). A recording without a frame leaves no file.
    // Idempotent. Throws foundation::PlatformError when writing the file failed (the first call
    // only); after a failure while recording the file keeps its whole fragments.
    void Finish();

    // Frames encoded and written to the file so far.
    int64_t FramesWritten() const;
    // Frames pushed but never written (queue overflow, wrong size, no time advance, after Finish
    // or a write failure).
    int64_t FramesDropped() const;
    // Of those, the frames dropped because the encoder fell behind.
    int64_t FramesLost() const;
    // AAC packets written so far (0 without a sound track).
    int64_t AudioPacketsWritten() const;

    // Finishes if not finished (never throws).
    ~Mp4Recorder();

    Mp4Recorder(const Mp4Recorder&) = delete;
    Mp4Recorder& operator=(const Mp4Recorder&) = delete;

private:
    struct State;
    explicit Mp4Recorder(std::unique_ptr<State> state);
    void Push(hardware::VideoFramePtr frame, bool wait);
    std::unique_ptr<State> _state;
};

// The exact stored rotation value (360, 270, 180 or 90) of a file this recorder wrote, read from
// its container metadata; nullopt when the file cannot be read or carries no such value.
std::optional<int> ReadStoredRotation(const std::string& path);

} // namespace vek::media
