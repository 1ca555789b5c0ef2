#include "platform/media/codec/AacTrack.h"

#include "platform/foundation/PlatformError.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vek::media {

using foundation::ErrorKind;
using foundation::Throw;

namespace {

constexpr AVRational SampleBase{1, hardware::AudioSampleRate};
// Sound that comes before the first video frame is held this long at most.
constexpr size_t MaxEarlyFrames = 2 * hardware::AudioSampleRate;
// A jump larger than this is a clock that started over, not drift: the sound carries on in place.
constexpr int64_t MaxCorrectionFrames = 10 * hardware::AudioSampleRate;
// Sound that would start this far from the first frame is on a clock of its own.
constexpr int64_t MaxClockGapFrames = 3 * hardware::AudioSampleRate;

} // namespace

std::unique_ptr<AacTrack> AacTrack::Add(AVFormatContext* format, int channels) {
    if (channels != 1 && channels != 2) {
        Throw(ErrorKind::InvalidArgument,
              "a sound track has one or two channels, not " + std::to_string(channels));
    }
    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    if (codec == nullptr) {
        Throw(ErrorKind::NotSupported, "the AAC encoder is not available");
    }
    auto track = std::make_unique<AacTrack>(Key{});
    track->_channels = channels;
    track->_encoder.reset(avcodec_alloc_context3(codec));
    track->_frame.reset(av_frame_alloc());
    track->_packet.reset(av_packet_alloc());
    if (!track->_encoder || !track->_frame || !track->_packet) {
        Throw(ErrorKind::General, "out of memory");
    }
    AVCodecContext* encoder = track->_encoder.get();
    encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder->sample_rate = hardware::AudioSampleRate;
    av_channel_layout_default(&encoder->ch_layout, channels);
    encoder->bit_rate = BitRate;
    encoder->time_base = SampleBase;
    if (format->oformat->flags & AVFMT_GLOBALHEADER) {
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    int result = avcodec_open2(encoder, codec, nullptr);
    if (result < 0) {
        Throw(ErrorKind::General, "cannot open the AAC encoder: " + ffmpeg::ErrorText(result));
    }
    track->_frameSize = encoder->frame_size > 0 ? encoder->frame_size : 1024;

    AVStream* stream = avformat_new_stream(format, nullptr);
    if (stream == nullptr) {
        Throw(ErrorKind::General, "out of memory");
    }
    stream->time_base = SampleBase;
    result = avcodec_parameters_from_context(stream->codecpar, encoder);
    if (result < 0) {
        Throw(ErrorKind::General, "cannot describe the sound track: " + ffmpeg::ErrorText(result));
    }
    track->_stream = stream;
    track->_held.resize(static_cast<size_t>(channels));
    return track;
}

void AacTrack::SetOrigin(int64_t originUs, const PacketWriter& write) {
    if (_haveOrigin) {
        return;
    }
    _haveOrigin = true;
    _originUs = originUs;
    std::deque<hardware::AudioBlockPtr> early;
    early.swap(_early);
    _earlyFrames = 0;
    for (const auto& block : early) {
        Place(*block, write);
    }
}

void AacTrack::Push(const hardware::AudioBlockPtr& block, const PacketWriter& write) {
    if (_ended || !block || block->Channels != _channels || block->Frames() == 0) {
        return;
    }
    if (!_haveOrigin) {
        _early.push_back(block);
        _earlyFrames += block->Frames();
        while (_earlyFrames > MaxEarlyFrames) {
            _earlyFrames -= _early.front()->Frames();
            _early.pop_front();
        }
        return;
    }
    Place(*block, write);
}

void AacTrack::Place(const hardware::AudioBlock& block, const PacketWriter& write) {
    int64_t frames = static_cast<int64_t>(block.Frames());
    int64_t position =
        std::llround(static_cast<double>(block.TimestampUs - _originUs) * hardware::AudioSampleRate / 1e6);
    if (!_placing) {
        // The encoder's first frame decodes as its start-up delay (priming): the track's sound
        // begins after it, so that every decoded sample sits at its capture time.
        _heldStart = _next = _encoder->initial_padding;
        if (std::llabs(position + frames - _next) > MaxClockGapFrames) {
            // Sound and picture come stamped on clocks that do not agree (a device with a clock
            // of its own): the sound starts with the picture, and keeps time from there.
            _originUs = block.TimestampUs - _next * 1'000'000 / hardware::AudioSampleRate;
            position = _next;
        }
    }
    int64_t offset = position - _next;
    int64_t skip = 0;
    if (std::llabs(offset) > MaxCorrectionFrames && _placing) {
        offset = 0; // a clock that started over: carry on where the track is
    }
    if (!_placing) {
        if (offset > 0) {
            AppendSilence(offset); // the microphone began after the picture
        } else {
            skip = -offset; // sound from before the first frame
        }
    } else if (offset > ToleranceFrames) {
        AppendSilence(offset); // sound was lost
        _padded += offset;
    } else if (offset < -ToleranceFrames) {
        skip = -offset; // the microphone runs ahead of the camera
        _cut += std::min(skip, frames);
    }
    if (skip < frames) {
        Append(block.Samples.data() + static_cast<size_t>(skip) * _channels, frames - skip);
    }
    EncodeHeld(false, write);
}

void AacTrack::AppendSilence(int64_t frames) {
    for (auto& channel : _held) {
        channel.insert(channel.end(), static_cast<size_t>(frames), 0.0f);
    }
    _next += frames;
    _placing = true;
}

void AacTrack::Append(const float* interleaved, int64_t frames) {
    for (int channel = 0; channel < _channels; ++channel) {
        auto& plane = _held[static_cast<size_t>(channel)];
        size_t start = plane.size();
        plane.resize(start + static_cast<size_t>(frames));
        for (int64_t i = 0; i < frames; ++i) {
            plane[start + static_cast<size_t>(i)] = interleaved[i * _channels + channel];
        }
    }
    _next += frames;
    _placing = true;
}

void AacTrack::EncodeHeld(bool all, const PacketWriter& write) {
    for (;;) {
        int64_t held = static_cast<int64_t>(_held[0].size());
        if (held == 0 || (held < _frameSize && !all)) {
            return;
        }
        int count = static_cast<int>(std::min<int64_t>(held, _frameSize));
        AVFrame* frame = _frame.get();
        av_frame_unref(frame);
        frame->format = AV_SAMPLE_FMT_FLTP;
        frame->sample_rate = hardware::AudioSampleRate;
        frame->nb_samples = count;
        int result = av_channel_layout_copy(&frame->ch_layout, &_encoder->ch_layout);
        if (result >= 0) {
            result = av_frame_get_buffer(frame, 0);
        }
        if (result < 0) {
            Throw(ErrorKind::General, "out of memory");
        }
        for (int channel = 0; channel < _channels; ++channel) {
            auto& plane = _held[static_cast<size_t>(channel)];
            std::memcpy(frame->data[channel], plane.data(), sizeof(float) * static_cast<size_t>(count));
            plane.erase(plane.begin(), plane.begin() + count);
        }
        frame->pts = _heldStart;
        _heldStart += count;
        Send(frame, write);
        av_frame_unref(frame);
        if (count < _frameSize) {
            return; // a short frame is the last one the encoder takes
        }
    }
}

void AacTrack::Send(AVFrame* frame, const PacketWriter& write) {
    int result = avcodec_send_frame(_encoder.get(), frame);
    if (result < 0) {
        Throw(ErrorKind::General, "the AAC encoder refused a frame: " + ffmpeg::ErrorText(result));
    }
    for (;;) {
        result = avcodec_receive_packet(_encoder.get(), _packet.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
            return;
        }
        if (result < 0) {
            Throw(ErrorKind::General, "the AAC encoder failed: " + ffmpeg::ErrorText(result));
        }
        av_packet_rescale_ts(_packet.get(), _encoder->time_base, _stream->time_base);
        _packet->stream_index = _stream->index;
        try {
            write(_packet.get());
        } catch (...) {
            av_packet_unref(_packet.get());
            throw;
        }
        av_packet_unref(_packet.get());
        ++_packets;
    }
}

void AacTrack::End(const PacketWriter& write) {
    if (_drained) {
        return;
    }
    _ended = true;
    _drained = true;
    _early.clear();
    EncodeHeld(true, write);
    Send(nullptr, write);
}

void AacTrack::Finish(int64_t endUs, const PacketWriter& write) {
    if (_drained) {
        return;
    }
    if (_haveOrigin && !_ended) {
        if (!_placing) {
            _heldStart = _next = _encoder->initial_padding;
        }
        int64_t end = std::llround(static_cast<double>(endUs - _originUs) * hardware::AudioSampleRate / 1e6);
        // The file states every packet as a whole encoder frame, the last one too: the track
        // ends with the last whole frame within the picture, never after it.
        int64_t start = _encoder->initial_padding;
        if (end > start) {
            end = start + (end - start) / _frameSize * _frameSize;
        }
        if (_next < end) {
            // The stop came before the microphone's last sound did: silence to the end.
            AppendSilence(end - _next);
        } else if (_next > end) {
            int64_t surplus = std::min<int64_t>(_next - end, static_cast<int64_t>(_held[0].size()));
            for (auto& plane : _held) {
                plane.resize(plane.size() - static_cast<size_t>(surplus));
            }
            _next -= surplus;
        }
    }
    End(write);
}

} // namespace vek::media
