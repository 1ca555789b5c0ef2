// The sound track of a recording: microphone blocks encoded to AAC (FFmpeg's native encoder,
// 48 kHz, 128 kbit/s, mono or stereo as the microphone gives) and placed on the video's timeline,
// so that sound and picture start together and stay together however long the recording runs.
#pragma once

#include "hardware/audio/AudioBlock.h"
#include "platform/media/codec/FfmpegHandles.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace vek::media {

class AacTrack {
    // Only Add makes one (the key is ours alone), yet through make_unique.
    struct Key {
        explicit Key() = default;
    };

public:
    explicit AacTrack(Key) {}
    // Writes one packet of this track into the file; throws foundation::PlatformError on failure.
    using PacketWriter = std::function<void(AVPacket* packet)>;

    static constexpr int BitRate = 128000;
    // How far the microphone's clock may wander from the camera's before the track is put back
    // in place (silence for lost sound, a cut for surplus sound).
    static constexpr int64_t ToleranceFrames = hardware::AudioSampleRate / 50; // 20 ms

    // Adds the AAC stream to `format`, before its header is written. Throws PlatformError.
    static std::unique_ptr<AacTrack> Add(AVFormatContext* format, int channels);

    int Channels() const { return _channels; }
    AVStream* Stream() const { return _stream; }

    // The capture time of the video's first frame: track time zero. Sound held until then is
    // placed now; sound from before it is cut.
    void SetOrigin(int64_t originUs, const PacketWriter& write);
    // A block of sound in capture order. Blocks of another channel count are ignored.
    void Push(const hardware::AudioBlockPtr& block, const PacketWriter& write);
    // The microphone is gone: what it gave is encoded and the track ends there.
    void End(const PacketWriter& write);
    // The recording ends at `endUs` on the capture clock: the track is cut there, or filled
    // with silence up to there when the microphone has not ended. Idempotent.
    void Finish(int64_t endUs, const PacketWriter& write);

    bool Ended() const { return _ended; }
    int64_t PacketsWritten() const { return _packets; }
    // Silence inserted and sound cut to keep the track in step, in sample frames.
    int64_t FramesPadded() const { return _padded; }
    int64_t FramesCut() const { return _cut; }

    AacTrack(const AacTrack&) = delete;
    AacTrack& operator=(const AacTrack&) = delete;

private:
    void Place(const hardware::AudioBlock& block, const PacketWriter& write);
    void AppendSilence(int64_t frames);
    void Append(const float* interleaved, int64_t frames);
    // Encodes every whole encoder frame held (and the last partial one when `all`).
    void EncodeHeld(bool all, const PacketWriter& write);
    void Send(AVFrame* frame, const PacketWriter& write);

    int _channels = 1;
    AVStream* _stream = nullptr;
    ffmpeg::CodecContextPtr _encoder;
    ffmpeg::FramePtr _frame;
    ffmpeg::PacketPtr _packet;
    int _frameSize = 1024;

    bool _haveOrigin = false;
    int64_t _originUs = 0;
    std::deque<hardware::AudioBlockPtr> _early; // before the origin is known
    size_t _earlyFrames = 0;
    bool _placing = false; // true once sound has been placed on the track
    // Track time (in sample frames) of the sample after the last one held or encoded.
    int64_t _next = 0;
    std::vector<std::vector<float>> _held; // per channel, not yet encoded; starts at _heldStart
    int64_t _heldStart = 0;
    bool _ended = false;
    bool _drained = false;
    int64_t _packets = 0;
    int64_t _padded = 0;
    int64_t _cut = 0;
};

} // namespace vek::media
