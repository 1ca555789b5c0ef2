#include "platform/media/codec/Mp4Recorder.h"

#include "platform/foundation/PlatformError.h"
#include "platform/media/codec/AacTrack.h"
#include "platform/media/codec/FfmpegHandles.h"
#include "platform/media/codec/FileIo.h"
#include "platform/media/codec/Mp4Remux.h"
#include "platform/media/codec/X264Settings.h"
#include "platform/storage/TemporaryFile.h"
#include "platform/storage/UniqueFd.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/mathematics.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace vek::media {

using foundation::ErrorKind;
using foundation::Throw;

namespace {

constexpr AVRational MicrosecondBase{1, 1000000};
// 90 kHz, the usual video clock: a 30 fps frame is exactly 3000 ticks.
constexpr AVRational TrackBase{1, 90000};
constexpr const char* RotationTag = "vek_rotation";
constexpr const char* CommentPrefix = "vek_rotation=";
constexpr int MaxSide = 8192;
// The queue holds about a second of frames, and never more than this many bytes.
constexpr size_t MaxQueuedBytes = size_t{128} << 20;
// Ten seconds of 10 ms microphone blocks: sound is small, and losing it is worse than holding it.
constexpr size_t MaxQueuedAudioBlocks = 1000;

bool IsStoredRotation(int value) {
    return value == 360 || value == 270 || value == 180 || value == 90 || value == 0;
}

std::optional<int> ParseRotation(const char* text) {
    if (text == nullptr) {
        return std::nullopt;
    }
    std::string_view view(text);
    int value = 0;
    auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    if (error != std::errc{} || end != view.data() + view.size() || !IsStoredRotation(value)) {
        return std::nullopt;
    }
    return value;
}

// Lets the encoder read the camera's frame in place: the buffer keeps the frame alive for as long
// as the encoder holds it.
AVBufferRef* WrapFrame(const hardware::VideoFramePtr& frame) {
    auto holder = std::make_unique<hardware::VideoFramePtr>(frame);
    auto* data = const_cast<uint8_t*>(frame->Data.data());
    AVBufferRef* buffer = av_buffer_create(
        data, frame->Data.size(),
        [](void* opaque, uint8_t*) {
            std::unique_ptr<hardware::VideoFramePtr> owner(static_cast<hardware::VideoFramePtr*>(opaque));
        },
        holder.get(), AV_BUFFER_FLAG_READONLY);
    if (buffer != nullptr) {
        holder.release();
    }
    return buffer;
}

std::atomic<FinishStepHook> finishStepHook{nullptr};

void Step(FinishStep step) {
    if (FinishStepHook hook = finishStepHook.load()) {
        hook(step);
    }
}

std::string SystemText(int error) {
    return std::strerror(error);
}

} // namespace

using storage::SameEntry;

void SetFinishStepHook(FinishStepHook hook) {
    finishStepHook.store(hook);
}

struct Mp4Recorder::State {
    Mp4RecorderSettings Settings;
    storage::UniqueFd Folder; // the folder the file is in
    std::string Name;         // the file's name in it
    std::unique_ptr<ffmpeg::FileIo> Io;
    ffmpeg::OutputFormatPtr Format; // its pb is Io's, detached before it goes
    ffmpeg::CodecContextPtr Encoder;
    ffmpeg::FramePtr Picture;
    ffmpeg::PacketPtr Packet;
    // The last frame's packet, written once the next one is encoded: the muxer closes a fragment
    // whenever any track's packet comes, and states the sample by its packet's duration, so that
    // must be the time to the next frame, not the nominal one (else the sound between them
    // leaves the picture running ahead of its capture times).
    ffmpeg::PacketPtr Held;
    bool HoldingVideo = false; // worker thread only
    AVStream* Stream = nullptr;
    int64_t FrameTicks = 0; // one frame at the nominal rate, in the encoder's time base
    size_t Capacity = 0;

    std::mutex Mutex;
    std::condition_variable Wake;
    std::deque<hardware::VideoFramePtr> Queue; // guarded by Mutex
    // Sound blocks; a null block marks the microphone's end.
    std::deque<hardware::AudioBlockPtr> AudioQueue; // guarded by Mutex
    bool AudioEnding = false;                       // guarded by Mutex
    bool Closing = false;                           // guarded by Mutex
    uint64_t Pushed = 0;                            // frames queued; guarded by Mutex
    uint64_t Handled = 0;                           // frames taken off the queue; guarded by Mutex
    std::condition_variable HandledChanged;
    std::unique_ptr<AacTrack> Audio; // worker thread only once running
    bool HasAudio = false;           // set before the worker starts
    std::atomic<int64_t> AudioPackets{0};

    std::atomic<int64_t> Written{0};
    std::atomic<int64_t> Dropped{0};
    std::atomic<int64_t> Lost{0};

    // Worker thread only (read by Finish after the join).
    bool HaveOrigin = false;
    int64_t OriginUs = 0;
    int64_t LastPts = AV_NOPTS_VALUE;
    int64_t Committed = 0; // bytes of the file that end with a whole box
    int64_t HeaderEnd = 0; // bytes of the header alone
    int64_t Muxed = 0;     // frames handed to the muxer (the held one not yet)
    // The file has its name in the folder. It is written unnamed until it holds a frame, so a kill
    // before then leaves nothing under the name rather than a header that poses as a video.
    bool Named = false;
    std::string Error;

    std::thread Worker;
    std::mutex FinishMutex;
    bool Finished = false; // guarded by FinishMutex

    void Run() noexcept;
    void Handle(hardware::VideoFramePtr frame);
    void Encode(const hardware::VideoFrame* frame); // null drains the encoder
    void WriteHeldVideo();
    void WritePacket(AVPacket* packet);
    void ProcessAudio(const hardware::AudioBlockPtr& block); // null ends the sound track
    void FinishAudio();
    // Keeps the first failure and tells the owner of it, once.
    void Fail(const std::string& message) {
        if (!Error.empty()) {
            return;
        }
        Error = message;
        if (Settings.OnFailure) {
            try {
                Settings.OnFailure(Error);
            } catch (...) {
                // Finish reports the failure again to its caller.
            }
        }
    }
    // The data written since the last whole box reached the file, or writing failed: then the
    // file is cut back to its last whole fragment, so every reader still opens it.
    void CommitOrCutBack();
    void DetachFile() noexcept {
        if (Format) {
            Format->pb = nullptr;
        }
        Format.reset();
        Io.reset();
    }
    // After the worker ended: the plain MP4 renamed over the fragments, or no file at all.
    void CompleteFile();
    void OpenFile();
    // Gives the unnamed file its name once it holds a whole fragment with a frame.
    void NameWhenItHoldsAFrame();
    void DetachAndRemove();
    ~State() { DetachFile(); }
};

void Mp4Recorder::State::CommitOrCutBack() {
    if (Format->pb == nullptr) {
        return;
    }
    avio_flush(Format->pb);
    if (Io->Error() == 0 && Format->pb->error >= 0) {
        Committed = Io->End();
        // The muxer writes a frame's fragment when the track's next packet comes: two frames in,
        // the first is in the file.
        if (!Named && Muxed >= 2 && Committed > HeaderEnd) {
            NameWhenItHoldsAFrame();
        }
        return;
    }
    int error = Io->Error() != 0 ? Io->Error() : EIO;
    std::string message = "cannot write " + Settings.Path + ": " + SystemText(error);
    if (ftruncate(Io->Fd(), Committed) != 0) {
        message += "; nor cut it back to its last whole fragment: " + SystemText(errno);
    }
    Fail(message);
}

void Mp4Recorder::State::Run() noexcept {
    for (;;) {
        hardware::VideoFramePtr frame;
        hardware::AudioBlockPtr audio;
        bool isAudio = false;
        {
            std::unique_lock lock(Mutex);
            Wake.wait(lock, [&] { return !Queue.empty() || !AudioQueue.empty() || Closing; });
            if (Queue.empty() && AudioQueue.empty()) {
                break;
            }
            // Whichever was captured first goes first, so the file interleaves sound and picture.
            isAudio = !AudioQueue.empty() && (Queue.empty() || AudioQueue.front() == nullptr ||
                                              AudioQueue.front()->TimestampUs <= Queue.front()->TimestampUs);
            if (isAudio) {
                audio = std::move(AudioQueue.front());
                AudioQueue.pop_front();
            } else {
                frame = std::move(Queue.front());
                Queue.pop_front();
            }
        }
        if (isAudio) {
            ProcessAudio(audio);
            continue;
        }
        Handle(std::move(frame));
        {
            std::lock_guard lock(Mutex);
            ++Handled;
        }
        HandledChanged.notify_all();
    }

    FinishAudio();
    CommitOrCutBack();
    if (Error.empty()) {
        try {
            Encode(nullptr);
        } catch (const std::exception& error) {
            Fail(error.what());
        }
        CommitOrCutBack();
    }
    // The trailer completes the last fragment and adds the fragment index. After a failure the
    // file stays as it was cut: a trailer then would only add a broken box.
    if (Error.empty()) {
        int result = av_write_trailer(Format.get());
        if (result < 0) {
            Fail("cannot complete the MP4 file: " + ffmpeg::ErrorText(result));
        }
        CommitOrCutBack();
    }
    // A short recording, or one cut back after a failure, that holds a frame keeps it.
    if (!Named && Muxed > 0 && Committed > HeaderEnd && Format->pb != nullptr) {
        NameWhenItHoldsAFrame();
    }
}

void Mp4Recorder::State::Handle(hardware::VideoFramePtr frame) {
    {
        if (!Error.empty()) {
            Dropped.fetch_add(1);
            return;
        }
        if (!HaveOrigin) {
            HaveOrigin = true;
            OriginUs = frame->TimestampUs;
            if (Audio) {
                try {
                    Audio->SetOrigin(OriginUs, [this](AVPacket* packet) { WritePacket(packet); });
                    AudioPackets.store(Audio->PacketsWritten());
                } catch (const std::exception& error) {
                    Fail(error.what());
                }
            }
        }
        int64_t pts = av_rescale_q(frame->TimestampUs - OriginUs, MicrosecondBase, Encoder->time_base);
        if (pts <= LastPts && LastPts != AV_NOPTS_VALUE) {
            if (LastPts - pts < TrackBase.den) {
                Dropped.fetch_add(1); // a repeated or reordered frame: the track's time must advance
                return;
            }
            // The camera's clock went back by more than a second (it restarted): carry on one
            // frame after the last one instead of losing the rest of the recording.
            pts = LastPts + FrameTicks;
            OriginUs = frame->TimestampUs - av_rescale_q(pts, Encoder->time_base, MicrosecondBase);
        }
        LastPts = pts;
        try {
            AVFrame* picture = Picture.get();
            picture->buf[0] = WrapFrame(frame);
            if (picture->buf[0] == nullptr) {
                Fail("out of memory");
                Dropped.fetch_add(1);
                return;
            }
            picture->format = AV_PIX_FMT_YUV420P;
            picture->width = frame->Width;
            picture->height = frame->Height;
            picture->data[0] = picture->buf[0]->data;
            picture->data[1] = picture->data[0] + static_cast<size_t>(frame->Width) * frame->Height;
            picture->data[2] = picture->data[1] + static_cast<size_t>(frame->Width / 2) * (frame->Height / 2);
            picture->linesize[0] = frame->StrideY();
            picture->linesize[1] = frame->StrideUV();
            picture->linesize[2] = frame->StrideUV();
            picture->pts = pts;
            Encode(frame.get());
        } catch (const std::exception& error) {
            Fail(error.what());
        }
        av_frame_unref(Picture.get());
        CommitOrCutBack();
    }
}

void Mp4Recorder::State::WritePacket(AVPacket* packet) {
    int result = av_write_frame(Format.get(), packet);
    if (result < 0) {
        if (Io->Error() != 0 || Format->pb->error < 0) {
            return; // a write error: CommitOrCutBack cuts the file back and reports it
        }
        Throw(ErrorKind::General, "cannot write the MP4 file: " + ffmpeg::ErrorText(result));
    }
}

void Mp4Recorder::State::ProcessAudio(const hardware::AudioBlockPtr& block) {
    if (!Audio || !Error.empty()) {
        return;
    }
    try {
        auto write = [this](AVPacket* packet) { WritePacket(packet); };
        if (block) {
            Audio->Push(block, write);
        } else {
            Audio->End(write);
        }
        AudioPackets.store(Audio->PacketsWritten());
    } catch (const std::exception& error) {
        Fail(error.what());
    }
    CommitOrCutBack();
}

void Mp4Recorder::State::FinishAudio() {
    if (!Audio || !Error.empty()) {
        return;
    }
    // The sound ends where the last frame ends.
    int64_t endUs = HaveOrigin && LastPts != AV_NOPTS_VALUE
                        ? OriginUs + av_rescale_q(LastPts + FrameTicks, Encoder->time_base, MicrosecondBase)
                        : OriginUs;
    try {
        Audio->Finish(endUs, [this](AVPacket* packet) { WritePacket(packet); });
        AudioPackets.store(Audio->PacketsWritten());
    } catch (const std::exception& error) {
        Fail(error.what());
    }
}

void Mp4Recorder::State::Encode(const hardware::VideoFrame* frame) {
    int result = avcodec_send_frame(Encoder.get(), frame != nullptr ? Picture.get() : nullptr);
    if (result < 0) {
        Throw(ErrorKind::General, "the H.264 encoder refused a frame: " + ffmpeg::ErrorText(result));
    }
    for (;;) {
        result = avcodec_receive_packet(Encoder.get(), Packet.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
            break;
        }
        if (result < 0) {
            Throw(ErrorKind::General, "the H.264 encoder failed: " + ffmpeg::ErrorText(result));
        }
        if (Packet->duration <= 0) {
            Packet->duration = FrameTicks;
        }
        av_packet_rescale_ts(Packet.get(), Encoder->time_base, Stream->time_base);
        Packet->stream_index = Stream->index;
        if (HoldingVideo) {
            // The held frame lasts until this one: a camera that paused or runs below the nominal
            // rate keeps its pictures at their capture times.
            int64_t until = Packet->dts != AV_NOPTS_VALUE ? Packet->dts : Packet->pts;
            int64_t from = Held->dts != AV_NOPTS_VALUE ? Held->dts : Held->pts;
            if (until != AV_NOPTS_VALUE && from != AV_NOPTS_VALUE && until > from) {
                Held->duration = until - from;
            }
            WriteHeldVideo();
        }
        av_packet_move_ref(Held.get(), Packet.get());
        HoldingVideo = true;
        Written.fetch_add(1);
    }
    if (frame == nullptr) {
        WriteHeldVideo(); // the last frame lasts one frame at the nominal rate
    }
}

void Mp4Recorder::State::WriteHeldVideo() {
    if (!HoldingVideo) {
        return;
    }
    HoldingVideo = false;
    int result = av_write_frame(Format.get(), Held.get());
    av_packet_unref(Held.get());
    if (result < 0) {
        if (Io->Error() != 0 || Format->pb->error < 0) {
            return; // a write error: CommitOrCutBack cuts the file back and reports it
        }
        Throw(ErrorKind::General, "cannot write the MP4 file: " + ffmpeg::ErrorText(result));
    }
    ++Muxed;
}

// Opens the folder and the file in it (through the folder's descriptor: the folder's own path
// may be longer than any path the system takes).
void Mp4Recorder::State::OpenFile() {
    State& state = *this;
    const std::string& path = state.Settings.Path;
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    state.Name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (state.Name.empty() || state.Name == "." || state.Name == "..") {
        Throw(ErrorKind::InvalidArgument, "a recording needs a file name: \"" + path + "\"");
    }
    state.Folder =
        storage::UniqueFd(openat(state.Settings.Folder, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!state.Folder) {
        Throw(ErrorKind::General, "cannot open the folder of " + path + ": " + SystemText(errno));
    }
    // A new name, or an empty file made for the recording; never a file that holds something.
    struct stat existing {};
    if (fstatat(state.Folder.Get(), state.Name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
        (!S_ISREG(existing.st_mode) || existing.st_size != 0)) {
        Throw(ErrorKind::General, "cannot record into " + path + ": it is not a new, empty file");
    }
    // Read too: the finish reads the fragments back. Unnamed at first where the file system
    // allows it; elsewhere under its name from the start.
    int flags = O_RDWR | O_CLOEXEC;
    int fd = openat(state.Folder.Get(), ".", flags | O_TMPFILE, 0666);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        state.Named = true;
        fd = openat(state.Folder.Get(), state.Name.c_str(), flags | O_NOFOLLOW | O_CREAT | O_EXCL, 0666);
        if (fd < 0 && errno == EEXIST) {
            fd = openat(state.Folder.Get(), state.Name.c_str(), flags | O_NOFOLLOW);
        }
    }
    if (fd < 0) {
        Throw(ErrorKind::General, "cannot open " + path + " for writing: " + SystemText(errno));
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0) {
        ::close(fd);
        Throw(ErrorKind::General, "cannot record into " + path + ": it is not a new, empty file");
    }
    state.Io = ffmpeg::FileIo::Open(fd, ffmpeg::FileIo::Mode::Write);
}

void Mp4Recorder::State::NameWhenItHoldsAFrame() {
    // Through /proc: linking a descriptor by itself (AT_EMPTY_PATH) needs a privilege users lack.
    std::string self = "/proc/self/fd/" + std::to_string(Io->Fd());
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (linkat(AT_FDCWD, self.c_str(), Folder.Get(), Name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            Named = true;
            fsync(Folder.Get());
            return;
        }
        if (errno != EEXIST || attempt > 0) {
            break;
        }
        // An empty file made for the recording gives way; anything else keeps its name.
        struct stat existing {};
        if (fstatat(Folder.Get(), Name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(existing.st_mode) || existing.st_size != 0 ||
            unlinkat(Folder.Get(), Name.c_str(), 0) != 0) {
            errno = EEXIST;
            break;
        }
    }
    int error = errno;
    Fail("cannot give the recording its name " + Settings.Path + ": " + SystemText(error));
}

void Mp4Recorder::State::DetachAndRemove() {
    if (Io && SameEntry(Folder.Get(), Name, Io->Fd())) {
        unlinkat(Folder.Get(), Name.c_str(), 0);
    }
    DetachFile();
}

std::unique_ptr<Mp4Recorder> Mp4Recorder::Open(const Mp4RecorderSettings& settings) {
    if (settings.Path.empty()) {
        Throw(ErrorKind::InvalidArgument, "a recording needs a file path");
    }
    if (settings.Width < 2 || settings.Height < 2 || settings.Width % 2 != 0 || settings.Height % 2 != 0 ||
        settings.Width > MaxSide || settings.Height > MaxSide) {
        Throw(ErrorKind::InvalidArgument, "unsupported recording size " + std::to_string(settings.Width) +
                                              "x" + std::to_string(settings.Height));
    }
    if (settings.FramesPerSecond < 1 || settings.FramesPerSecond > 240) {
        Throw(ErrorKind::InvalidArgument,
              "unsupported recording frame rate " + std::to_string(settings.FramesPerSecond));
    }
    if (!IsStoredRotation(settings.RotationDegrees)) {
        Throw(ErrorKind::InvalidArgument,
              "unsupported recording rotation " + std::to_string(settings.RotationDegrees));
    }
    ffmpeg::QuietLogging();

    auto state = std::make_unique<State>();
    state->Settings = settings;

    AVFormatContext* rawFormat = nullptr;
    int result = avformat_alloc_output_context2(&rawFormat, nullptr, "mp4", settings.Path.c_str());
    if (result < 0 || rawFormat == nullptr) {
        Throw(ErrorKind::General, "cannot create an MP4 writer: " + ffmpeg::ErrorText(result));
    }
    state->Format.reset(rawFormat);
    AVFormatContext* format = rawFormat;

    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (codec == nullptr) {
        Throw(ErrorKind::NotSupported, "the H.264 encoder (libx264) is not available");
    }
    state->Encoder.reset(avcodec_alloc_context3(codec));
    state->Picture.reset(av_frame_alloc());
    state->Packet.reset(av_packet_alloc());
    state->Held.reset(av_packet_alloc());
    if (!state->Encoder || !state->Picture || !state->Packet || !state->Held) {
        Throw(ErrorKind::General, "out of memory");
    }
    AVCodecContext* encoder = state->Encoder.get();
    encoder->width = settings.Width;
    encoder->height = settings.Height;
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    encoder->time_base = TrackBase;
    encoder->framerate = AVRational{settings.FramesPerSecond, 1};
    encoder->gop_size = x264::GopFrames(settings.FramesPerSecond);
    encoder->max_b_frames = 0;
    encoder->thread_count = x264::Threads(settings.Width, settings.Height);
    // Slices, not frames, per thread: frame threads would hold frames back and lose them on a crash.
    encoder->thread_type = FF_THREAD_SLICE;
    if (format->oformat->flags & AVFMT_GLOBALHEADER) {
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    state->FrameTicks = av_rescale_q(1, AVRational{1, settings.FramesPerSecond}, TrackBase);
    {
        ffmpeg::Dictionary options;
        options.Set("preset", x264::Preset(settings.Width, settings.Height));
        options.Set("tune", x264::Tune);
        options.Set("crf", std::to_string(x264::Crf));
        result = avcodec_open2(encoder, codec, options.Address());
        if (result < 0) {
            Throw(ErrorKind::General, "cannot open the H.264 encoder: " + ffmpeg::ErrorText(result));
        }
    }

    AVStream* stream = avformat_new_stream(format, nullptr);
    if (stream == nullptr) {
        Throw(ErrorKind::General, "out of memory");
    }
    state->Stream = stream;
    stream->time_base = TrackBase;
    stream->avg_frame_rate = encoder->framerate;
    result = avcodec_parameters_from_context(stream->codecpar, encoder);
    if (result < 0) {
        Throw(ErrorKind::General, "cannot describe the video track: " + ffmpeg::ErrorText(result));
    }

    if (settings.AudioChannels != 0) {
        state->Audio = AacTrack::Add(format, settings.AudioChannels);
        state->HasAudio = true;
    }

    // A stored 90 turns the picture 90 degrees clockwise on display (ffprobe: rotation -90).
    {
        auto* matrix = static_cast<int32_t*>(av_malloc(sizeof(int32_t) * 9));
        if (matrix == nullptr) {
            Throw(ErrorKind::General, "out of memory");
        }
        av_display_rotation_set(matrix, settings.RotationDegrees % 360);
        result = av_stream_add_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX,
                                         reinterpret_cast<uint8_t*>(matrix), sizeof(int32_t) * 9);
        if (result < 0) {
            av_free(matrix);
            Throw(ErrorKind::General, "cannot store the rotation: " + ffmpeg::ErrorText(result));
        }
    }
    // The exact stored value, readable back (the matrix cannot tell 360 from 0).
    std::string rotationText = std::to_string(settings.RotationDegrees);
    av_dict_set(&format->metadata, RotationTag, rotationText.c_str(), 0);
    av_dict_set(&format->metadata, "comment", (CommentPrefix + rotationText).c_str(), 0);

    state->OpenFile();
    format->pb = state->Io->Context();
    // Crash safety: an empty moov up front, one fragment per frame, each written through to the
    // file at once, so a killed recording keeps all but its last frame.
    format->flags |= AVFMT_FLAG_FLUSH_PACKETS;
    {
        ffmpeg::Dictionary options;
        options.Set("movflags", "frag_every_frame+empty_moov+default_base_moof+use_metadata_tags");
        options.Set("flush_packets", "1");
        result = avformat_write_header(format, options.Address());
        if (result >= 0) {
            avio_flush(format->pb);
        }
    }
    if (result < 0 || state->Io->Error() != 0 || format->pb->error < 0) {
        int error = state->Io->Error();
        // Nothing of the recording is in it: a header alone would only pose as a video.
        state->DetachAndRemove();
        Throw(ErrorKind::General, "cannot write " + settings.Path + ": " +
                                      (error != 0 ? SystemText(error) : ffmpeg::ErrorText(result)));
    }
    state->Committed = state->Io->End();
    state->HeaderEnd = state->Committed;

    size_t frameBytes = static_cast<size_t>(settings.Width) * settings.Height * 3 / 2;
    state->Capacity = std::max<size_t>(
        2, std::min<size_t>(static_cast<size_t>(settings.FramesPerSecond), MaxQueuedBytes / frameBytes));

    State* running = state.get();
    state->Worker = std::thread([running] { running->Run(); });
    return std::unique_ptr<Mp4Recorder>(new Mp4Recorder(std::move(state)));
}

Mp4Recorder::Mp4Recorder(std::unique_ptr<State> state) : _state(std::move(state)) {}

void Mp4Recorder::State::CompleteFile() {
    int fd = Io->Fd();
    Step(FinishStep::FragmentsComplete);
    if (Muxed == 0) {
        // Not one frame: no video to keep.
        if (SameEntry(Folder.Get(), Name, fd)) {
            unlinkat(Folder.Get(), Name.c_str(), 0);
        }
        return;
    }
    // The fragments stay under the name until the plain file is complete: a kill at any instant
    // leaves a playable video (the temporary of a killed finish is removed at the next start).
    storage::TemporaryFile temporary = storage::CreateTemporaryFile(Folder.Get(), Name);
    Step(FinishStep::TemporaryCreated);
    try {
        RemuxToPlainMp4(fd, temporary.Fd.Get());
        Step(FinishStep::TemporaryWritten);
        if (fsync(temporary.Fd.Get()) != 0) {
            Throw(ErrorKind::General, "cannot write the finished video: " + SystemText(errno));
        }
        if (!SameEntry(Folder.Get(), Name, fd)) {
            Throw(ErrorKind::General, "the video " + Settings.Path + " was moved before it was finished");
        }
        if (renameat(Folder.Get(), temporary.Name.c_str(), Folder.Get(), Name.c_str()) != 0) {
            Throw(ErrorKind::General, "cannot put the finished video in place: " + SystemText(errno));
        }
    } catch (const std::exception& error) {
        unlinkat(Folder.Get(), temporary.Name.c_str(), 0);
        Throw(ErrorKind::General, std::string(error.what()) + " (the recording is kept as it was written)");
    }
    fsync(Folder.Get());
    Step(FinishStep::Renamed);
}

void Mp4Recorder::PushFrame(hardware::VideoFramePtr frame) {
    Push(std::move(frame), false);
}

void Mp4Recorder::PushFrameAndWait(hardware::VideoFramePtr frame) {
    Push(std::move(frame), true);
}

void Mp4Recorder::Push(hardware::VideoFramePtr frame, bool wait) {
    if (!frame) {
        return;
    }
    State& state = *_state;
    if (frame->Width != state.Settings.Width || frame->Height != state.Settings.Height ||
        frame->Data.size() < static_cast<size_t>(frame->Width) * frame->Height * 3 / 2) {
        state.Dropped.fetch_add(1);
        return;
    }
    std::unique_lock lock(state.Mutex);
    if (wait) {
        // Room first, so that this frame never pushes another out.
        state.HandledChanged.wait(lock, [&] { return state.Queue.size() < state.Capacity || state.Closing; });
    }
    if (state.Closing) {
        state.Dropped.fetch_add(1);
        return;
    }
    // Behind: the oldest frames go, so the recording stays current and memory stays bounded.
    while (state.Queue.size() >= state.Capacity) {
        state.Queue.pop_front();
        ++state.Handled;
        state.Dropped.fetch_add(1);
        state.Lost.fetch_add(1);
    }
    state.Queue.push_back(std::move(frame));
    uint64_t sequence = ++state.Pushed;
    state.Wake.notify_one();
    if (wait) {
        state.HandledChanged.wait(lock, [&] { return state.Handled >= sequence; });
    }
}

void Mp4Recorder::PushAudio(hardware::AudioBlockPtr block) {
    State& state = *_state;
    if (!block || !state.HasAudio) {
        return;
    }
    {
        std::lock_guard lock(state.Mutex);
        if (state.Closing || state.AudioEnding) {
            return;
        }
        while (state.AudioQueue.size() >= MaxQueuedAudioBlocks) {
            state.AudioQueue.pop_front();
        }
        state.AudioQueue.push_back(std::move(block));
    }
    state.Wake.notify_one();
}

void Mp4Recorder::EndAudio() {
    State& state = *_state;
    if (!state.HasAudio) {
        return;
    }
    {
        std::lock_guard lock(state.Mutex);
        if (state.Closing || state.AudioEnding) {
            return;
        }
        state.AudioEnding = true;
        state.AudioQueue.push_back(nullptr);
    }
    state.Wake.notify_one();
}

void Mp4Recorder::Finish() {
    State& state = *_state;
    // A failure handler that finishes at once would wait for its own thread.
    if (std::this_thread::get_id() == state.Worker.get_id()) {
        Throw(ErrorKind::InvalidState, "a recording cannot be finished from its writer's own thread");
    }
    std::lock_guard finishLock(state.FinishMutex);
    if (state.Finished) {
        return;
    }
    state.Finished = true;
    {
        std::lock_guard lock(state.Mutex);
        state.Closing = true;
    }
    state.Wake.notify_one();
    state.Worker.join();
    // Free the encoders now, not when the recorder goes.
    state.Audio.reset();
    state.Encoder.reset();
    if (state.Error.empty()) {
        try {
            state.CompleteFile();
        } catch (const std::exception& error) {
            state.Error = error.what();
        }
    }
    state.DetachFile();
    if (!state.Error.empty()) {
        Throw(ErrorKind::General, "recording to " + state.Settings.Path + " failed: " + state.Error);
    }
}

int64_t Mp4Recorder::FramesWritten() const {
    return _state->Written.load();
}

int64_t Mp4Recorder::FramesDropped() const {
    return _state->Dropped.load();
}

int64_t Mp4Recorder::AudioPacketsWritten() const {
    return _state->AudioPackets.load();
}

int64_t Mp4Recorder::FramesLost() const {
    return _state->Lost.load();
}

Mp4Recorder::~Mp4Recorder() {
    try {
        Finish();
    } catch (...) {
        // A destructor cannot report; Finish is where a caller learns of a failed recording.
    }
}

std::optional<int> ReadStoredRotation(const std::string& path) {
    ffmpeg::QuietLogging();
    auto input = ffmpeg::InputFile::Open(path, std::chrono::seconds(5));
    if (!input) {
        return std::nullopt;
    }
    const AVDictionary* metadata = input->Context()->metadata;
    if (auto value = ParseRotation(ffmpeg::Tag(metadata, RotationTag))) {
        return value;
    }
    const char* comment = ffmpeg::Tag(metadata, "comment");
    std::string_view view = comment != nullptr ? comment : "";
    std::string_view prefix = CommentPrefix;
    if (view.substr(0, prefix.size()) == prefix) {
        return ParseRotation(std::string(view.substr(prefix.size())).c_str());
    }
    return std::nullopt;
}

} // namespace vek::media
