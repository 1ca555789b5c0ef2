#include "platform/media/RecordingSink.h"

#include "platform/foundation/PlatformError.h"
#include "platform/storage/FolderHandle.h"

#include <cstdio>
#include <mutex>
#include <utility>

#if VEK_MEDIA_HAS_CODEC && __has_include("platform/media/codec/Mp4Recorder.h")
#include "platform/media/codec/Mp4Recorder.h"
#define VEK_MEDIA_MP4 1
#else
#define VEK_MEDIA_MP4 0
#endif

namespace vek::media {

namespace {

#if VEK_MEDIA_MP4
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
#endif

std::unique_ptr<IRecordingSink> OpenMp4(const RecordingSinkSettings& settings) {
#if VEK_MEDIA_MP4
    Mp4RecorderSettings recorder;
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
#else
    (void)settings;
    foundation::Throw(foundation::ErrorKind::NotSupported, "this build has no MP4 recorder");
#endif
}

std::mutex factoryMutex;
RecordingSinkFactory currentFactory;
RecordingNoticeHandler currentNoticeHandler; // guarded by factoryMutex

} // namespace

RecordingSinkFactory SetRecordingSinkFactory(RecordingSinkFactory factory) {
    std::lock_guard lock(factoryMutex);
    return std::exchange(currentFactory, std::move(factory));
}

RecordingNoticeHandler SetRecordingNoticeHandler(RecordingNoticeHandler handler) {
    std::lock_guard lock(factoryMutex);
    return std::exchange(currentNoticeHandler, std::move(handler));
}

void ReportRecordingNotice(const std::string& text) {
    RecordingNoticeHandler handler;
    {
        std::lock_guard lock(factoryMutex);
        handler = currentNoticeHandler;
    }
    if (handler) {
        handler(text);
    } else {
        std::fprintf(stderr, "vek-camera: %s\n", text.c_str());
    }
}

std::unique_ptr<IRecordingSink> OpenRecordingSink(const RecordingSinkSettings& settings) {
    RecordingSinkFactory factory;
    {
        std::lock_guard lock(factoryMutex);
        factory = currentFactory;
    }
    auto sink = factory ? factory(settings) : OpenMp4(settings);
    if (!sink) {
        foundation::Throw(foundation::ErrorKind::General, "the recorder could not be opened");
    }
    return sink;
}

} // namespace vek::media
