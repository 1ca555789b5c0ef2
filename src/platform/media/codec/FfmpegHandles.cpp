/*
 * Frees FFmpeg objects with the call each kind needs, and opens media files for reading under a
 * time budget. Open ties the format context to the InputFile that will own it: FFmpeg polls that
 * object's deadline through the interrupt callback, during the open and in later blocking reads
 * alike. The owning unique_ptrs skip null, so the deleters use their argument unchecked.
 */
#include "platform/media/codec/FfmpegHandles.h"

#include <mutex>

namespace vek::media::ffmpeg {

void OutputFormatDeleter::operator()(AVFormatContext* context) const noexcept {
    // Freeing the context does not close pb, so that comes first; formats flagged AVFMT_NOFILE
    // handle their own output.
    if (context->pb != nullptr && !(context->oformat->flags & AVFMT_NOFILE)) {
        avio_closep(&context->pb);
    }
    avformat_free_context(context);
}

void InputFormatDeleter::operator()(AVFormatContext* context) const noexcept {
    avformat_close_input(&context);
}

void CodecContextDeleter::operator()(AVCodecContext* context) const noexcept {
    avcodec_free_context(&context);
}

void FrameDeleter::operator()(AVFrame* frame) const noexcept {
    av_frame_free(&frame);
}

void PacketDeleter::operator()(AVPacket* packet) const noexcept {
    av_packet_free(&packet);
}

void SwsDeleter::operator()(SwsContext* context) const noexcept {
    sws_freeContext(context);
}

void Dictionary::Set(const char* key, const std::string& value) {
    // With flags 0 FFmpeg copies both strings and replaces an entry already under this key.
    av_dict_set(&_dictionary, key, value.c_str(), 0);
}

std::string ErrorText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

void QuietLogging() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

const char* Tag(const AVDictionary* dictionary, const char* key) {
    const AVDictionaryEntry* entry = av_dict_get(dictionary, key, nullptr, 0);
    // The text belongs to the dictionary: copy it before the dictionary changes or is freed.
    return entry != nullptr ? entry->value : nullptr;
}

std::unique_ptr<InputFile> InputFile::Open(const std::string& path, std::chrono::milliseconds budget) {
    auto file = std::make_unique<InputFile>();
    file->_deadline = std::chrono::steady_clock::now() + budget;
    AVFormatContext* context = avformat_alloc_context();
    if (context == nullptr) {
        return nullptr;
    }
    context->interrupt_callback.callback = [](void* opaque) -> int {
        return static_cast<const InputFile*>(opaque)->Expired() ? 1 : 0;
    };
    // Moving the returned unique_ptr does not move the InputFile, so this pointer holds as long as
    // the object lives.
    context->interrupt_callback.opaque = file.get();
    Dictionary options;
    // Only plain files (no playlists or references that open other files or the network), and
    // only the containers a camera's videos come in.
    options.Set("protocol_whitelist", "file");
    options.Set("format_whitelist", "mov,matroska,avi");
    // On failure avformat_open_input frees the context itself.
    if (avformat_open_input(&context, path.c_str(), nullptr, options.Address()) < 0) {
        return nullptr;
    }
    file->_format.reset(context);
    return file;
}

} // namespace vek::media::ffmpeg
