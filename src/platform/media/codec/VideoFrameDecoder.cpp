#include "platform/media/codec/VideoFrameDecoder.h"

#include "platform/media/codec/FfmpegHandles.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vek::media {

namespace {

constexpr int MaxSide = 8192;
// Enough for a first picture behind any sane run of leading packets (other streams, broken
// packets); past it the file is not worth more work for a thumbnail.
constexpr int MaxPackets = 4096;
constexpr auto Budget = std::chrono::seconds(5);

// The clockwise turn (0, 90, 180, 270) that shows the stream upright. FFmpeg's angle is
// counter-clockwise; anything that is not near a quarter turn is treated as upright.
int ClockwiseTurn(const AVStream* stream) {
    size_t size = 0;
    const uint8_t* data = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (data == nullptr || size < sizeof(int32_t) * 9) {
        return 0;
    }
    int32_t matrix[9];
    std::memcpy(matrix, data, sizeof matrix);
    double angle = av_display_rotation_get(matrix);
    if (!std::isfinite(angle)) {
        return 0;
    }
    long quarter = std::lround(-angle / 90.0);
    return static_cast<int>(((quarter % 4) + 4) % 4) * 90;
}

bool SizeAcceptable(int width, int height) {
    return width >= 1 && height >= 1 && width <= MaxSide && height <= MaxSide;
}

hardware::VideoFramePtr ToI420(const AVFrame* picture) {
    if (!SizeAcceptable(picture->width, picture->height) || picture->format < 0) {
        return nullptr;
    }
    // I420 frames have even sides; an odd side is scaled to the next even size up.
    int width = (picture->width + 1) & ~1;
    int height = (picture->height + 1) & ~1;
    auto frame = hardware::VideoFrame::Allocate(width, height);
    uint8_t* planes[4] = {frame->Y(), frame->U(), frame->V(), nullptr};
    int strides[4] = {frame->StrideY(), frame->StrideUV(), frame->StrideUV(), 0};
    if (picture->format == AV_PIX_FMT_YUV420P && width == picture->width && height == picture->height) {
        av_image_copy(planes, strides, const_cast<const uint8_t**>(picture->data), picture->linesize,
                      AV_PIX_FMT_YUV420P, width, height);
        return frame;
    }
    ffmpeg::SwsPtr scaler(sws_getContext(picture->width, picture->height,
                                         static_cast<AVPixelFormat>(picture->format), width, height,
                                         AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler) {
        return nullptr;
    }
    int rows = sws_scale(scaler.get(), picture->data, picture->linesize, 0, picture->height, planes, strides);
    if (rows != height) {
        return nullptr;
    }
    return frame;
}

} // namespace

std::optional<DecodedVideoFrame> DecodeFirstVideoFrame(const std::string& path) {
    ffmpeg::QuietLogging();
    auto input = ffmpeg::InputFile::Open(path, Budget);
    if (!input) {
        return std::nullopt;
    }
    AVFormatContext* format = input->Context();
    const AVCodec* codec = nullptr;
    int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index < 0 || codec == nullptr) {
        return std::nullopt;
    }
    AVStream* stream = format->streams[index];
    const AVCodecParameters* parameters = stream->codecpar;
    if (parameters->width > MaxSide || parameters->height > MaxSide) {
        return std::nullopt;
    }

    ffmpeg::CodecContextPtr decoder(avcodec_alloc_context3(codec));
    ffmpeg::PacketPtr packet(av_packet_alloc());
    ffmpeg::FramePtr picture(av_frame_alloc());
    if (!decoder || !packet || !picture || avcodec_parameters_to_context(decoder.get(), parameters) < 0) {
        return std::nullopt;
    }
    decoder->thread_count = 1; // one picture: threads would only add start-up work and delay
    decoder->max_pixels = static_cast<int64_t>(MaxSide) * MaxSide;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        return std::nullopt;
    }

    auto receive = [&]() -> hardware::VideoFramePtr {
        while (avcodec_receive_frame(decoder.get(), picture.get()) == 0) {
            hardware::VideoFramePtr frame = ToI420(picture.get());
            av_frame_unref(picture.get());
            if (frame) {
                return frame;
            }
        }
        return nullptr;
    };

    hardware::VideoFramePtr frame;
    for (int packets = 0; !frame && packets < MaxPackets && !input->Expired(); ++packets) {
        int result = av_read_frame(format, packet.get());
        if (result < 0) {
            // End of the file (or a read failure): drain what the decoder still holds.
            if (avcodec_send_packet(decoder.get(), nullptr) == 0) {
                frame = receive();
            }
            break;
        }
        if (packet->stream_index == index) {
            // A broken packet is skipped; a later one may still decode.
            if (avcodec_send_packet(decoder.get(), packet.get()) == 0) {
                frame = receive();
            }
        }
        av_packet_unref(packet.get());
    }
    if (!frame) {
        return std::nullopt;
    }
    return DecodedVideoFrame{std::move(frame), ClockwiseTurn(stream)};
}

} // namespace vek::media
