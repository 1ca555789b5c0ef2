/*
 * Exposes the recorder and the first-frame decoder as a table of function pointers, handed out
 * through one entry point with C linkage. A caller takes the table, opens a sink from it and
 * pushes frames and sound into that sink, which passes each call on to the Mp4Recorder it owns.
 * Settings and the decoder's result are converted on the way.
 */
#include "platform/media/codec/LinkedCodecs.h"

#include "platform/media/codec/Mp4Recorder.h"
#include "platform/media/codec/VideoFrameDecoder.h"
#include "platform/storage/FolderHandle.h"

#include <utility>

namespace vek::media {

namespace {

class Mp4RecordingSink final : public IRecordingSink {
public:
    explicit Mp4RecordingSink(std::unique_ptr<Mp4Recorder> recorder) : _recorder(std::move(recorder)) {}
    void PushFrame(hardware::VideoFramePtr frame) override { _recorder->PushFrame(std::move(frame)); }
    void PushFrameAndWait(hardware::VideoFramePtr frame) override {
        _recorder->PushFrameAndWait(std::move(frame));
    }
    void PushAudio(hardware::AudioBlockPtr block) override { _recorder->PushAudio(std::move(block)); }
    void EndAudio() override { _recorder->EndAudio(); }
    void Finish() override { _recorder->Finish(); }
    int64_t FramesWritten() const override { return _recorder->FramesWritten(); }
    int64_t FramesLost() const override { return _recorder->FramesLost(); }

private:
    std::unique_ptr<Mp4Recorder> _recorder;
};

std::unique_ptr<IRecordingSink> OpenMp4(const RecordingSinkSettings& settings) {
    Mp4RecorderSettings recorder;
    // A folder takes precedence: its descriptor and Name are passed on, and settings.Path is not
    // read.
    if (settings.Folder) {
        recorder.Folder = settings.Folder->Fd();
        recorder.Path = settings.Name;
    } else {
        recorder.Path = settings.Path;
    }
    recorder.OnFailure = settings.OnFailure;
    recorder.Width = settings.Width;
    recorder.Height = settings.Height;
    recorder.FramesPerSecond = settings.FramesPerSecond;
    // A profile without a rotation entry records unturned.
    recorder.RotationDegrees = settings.RotationDegrees == 0 ? 360 : settings.RotationDegrees;
    recorder.AudioChannels = settings.AudioChannels;
    return std::make_unique<Mp4RecordingSink>(Mp4Recorder::Open(recorder));
}

std::optional<storage::VideoFirstFrame> DecodeFirstFrame(const std::string& path) {
    std::optional<DecodedVideoFrame> decoded = DecodeFirstVideoFrame(path);
    if (!decoded) {
        return std::nullopt;
    }
    // The frame is moved out of the local result, which is discarded on return.
    return storage::VideoFirstFrame{std::move(decoded->Frame), decoded->RotationDegrees};
}

// Static storage keeps the table in place, so the reference and the pointer given out below stay
// valid while the module is loaded.
const CodecFunctions kFunctions{&OpenMp4, &DecodeFirstFrame};

} // namespace

const CodecFunctions& LinkedCodecFunctions() {
    return kFunctions;
}

} // namespace vek::media

// The module's entry point (see kCodecEntryPoint).
extern "C" __attribute__((visibility("default"))) const vek::media::CodecFunctions* vek_codec_functions_v1() {
    return &vek::media::LinkedCodecFunctions();
}
