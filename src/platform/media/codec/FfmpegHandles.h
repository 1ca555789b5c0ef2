// RAII owners of the FFmpeg objects the recorder and the decoder hold, and FFmpeg error text.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libswscale/swscale.h>
}

#include <chrono>
#include <memory>
#include <string>

namespace vek::media::ffmpeg {

// An output context also owns the file it writes (its pb), closed when the context goes.
struct OutputFormatDeleter {
    void operator()(AVFormatContext* context) const noexcept;
};
struct InputFormatDeleter {
    void operator()(AVFormatContext* context) const noexcept;
};
struct CodecContextDeleter {
    void operator()(AVCodecContext* context) const noexcept;
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const noexcept;
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const noexcept;
};
struct SwsDeleter {
    void operator()(SwsContext* context) const noexcept;
};

using OutputFormatPtr = std::unique_ptr<AVFormatContext, OutputFormatDeleter>;
using InputFormatPtr = std::unique_ptr<AVFormatContext, InputFormatDeleter>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using SwsPtr = std::unique_ptr<SwsContext, SwsDeleter>;

// Options passed to FFmpeg's open calls; whatever FFmpeg leaves in it is freed with it.
class Dictionary {
public:
    Dictionary() = default;
    void Set(const char* key, const std::string& value);
    AVDictionary** Address() { return &_dictionary; }
    ~Dictionary() { av_dict_free(&_dictionary); }
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

private:
    AVDictionary* _dictionary = nullptr;
};

std::string ErrorText(int error);

// FFmpeg logs to standard error by default; our callers get errors as exceptions or results.
void QuietLogging();

// The value of a metadata tag, or null.
const char* Tag(const AVDictionary* dictionary, const char* key);

// A media file opened for reading, local files only and with a deadline: malformed input can
// make a demuxer spin, and a thumbnail must never hang.
class InputFile {
public:
    // Null when the file cannot be opened as one of the few container formats we read.
    static std::unique_ptr<InputFile> Open(const std::string& path, std::chrono::milliseconds budget);
    AVFormatContext* Context() const { return _format.get(); }
    bool Expired() const { return std::chrono::steady_clock::now() > _deadline; }

private:
    std::chrono::steady_clock::time_point _deadline;
    InputFormatPtr _format; // after _deadline: its interrupt callback reads the deadline
};

} // namespace vek::media::ffmpeg
