// Where a recording's frames and sound go: the MP4 recorder, or a stand-in that tests install.
#pragma once

#include "hardware/VideoFrame.h"
#include "hardware/audio/AudioBlock.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vek::storage {
class FolderHandle;
}

namespace vek::media {

struct RecordingSinkSettings {
    std::string Path; // absolute, for messages
    // Where the file is written: by its name in the held folder (whatever the folder's path).
    std::shared_ptr<const storage::FolderHandle> Folder;
    std::string Name;
    int Width = 0;
    int Height = 0;
    int FramesPerSecond = 30;
    // The profile's rotation entry as stored (360, 270, 180 or 90); 0 when the profile has none.
    int RotationDegrees = 0;
    // Called once, on a thread of the recorder's, when writing fails while frames come in (a full
    // disk): the file keeps what was written and later frames are dropped.
    std::function<void(const std::string& message)> OnFailure;
    // 0: no sound track; 1 or 2: sound of that many channels comes through PushAudio.
    int AudioChannels = 0;
};

class IRecordingSink {
public:
    virtual ~IRecordingSink() = default;
    // Any thread; queued.
    virtual void PushFrame(hardware::VideoFramePtr frame) = 0;
    // For cameras timed by the host's virtual clock: returns once the frame is taken for good, so
    // that the host's time never runs ahead of the recorder and no frame is dropped.
    virtual void PushFrameAndWait(hardware::VideoFramePtr frame) { PushFrame(std::move(frame)); }
    // Any thread; queued. Sound on the frames' clock (ignored without a sound track).
    virtual void PushAudio(hardware::AudioBlockPtr /*block*/) {}
    // The microphone is gone: the sound track ends, the video goes on.
    virtual void EndAudio() {}
    // Blocks until the file is complete.
    virtual void Finish() = 0;
    virtual int64_t FramesWritten() const = 0;
    // Frames dropped because the recorder fell behind the camera.
    virtual int64_t FramesLost() const { return 0; }
};

using RecordingSinkFactory = std::function<std::unique_ptr<IRecordingSink>(const RecordingSinkSettings&)>;

// Replaces how recordings are written and returns the previous factory; an empty factory
// restores the MP4 recorder (from the codec library, see CodecLibrary.h). Opening runs on the executor and
// may throw.
RecordingSinkFactory SetRecordingSinkFactory(RecordingSinkFactory factory);
// Why a recording has no sound, or lost it: one line for the user. Goes to standard error unless
// a handler is set (tests); returns the previous handler.
using RecordingNoticeHandler = std::function<void(const std::string& text)>;
RecordingNoticeHandler SetRecordingNoticeHandler(RecordingNoticeHandler handler);
void ReportRecordingNotice(const std::string& text);

// Opens a sink with the current factory (NotSupported when no recorder was built in).
std::unique_ptr<IRecordingSink> OpenRecordingSink(const RecordingSinkSettings& settings);

} // namespace vek::media
