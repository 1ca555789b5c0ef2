/*
 * Copies the packets of one open MP4 into another without decoding them. Both format contexts work
 * through FileIo objects that the function owns and the deleters leave open. Packets go from the
 * reader through a stream index map and a timestamp rescale to the writer, which completes its
 * index in the trailer. During the trailer the writer reopens its own file for reading through
 * SecondPass, so that object and both FileIo objects must outlive the contexts.
 */
#include "platform/media/codec/Mp4Remux.h"

#include "platform/foundation/PlatformError.h"
#include "platform/media/codec/FfmpegHandles.h"
#include "platform/media/codec/FileIo.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

namespace vek::media {

using foundation::ErrorKind;
using foundation::Throw;

namespace {

// The format contexts borrow the descriptors' I/O: it is detached before a context goes, so the
// context never closes what it does not own.
struct DetachInput {
    void operator()(AVFormatContext* context) const noexcept {
        avformat_close_input(&context); // custom I/O: the pb is left alone
    }
};
struct DetachOutput {
    void operator()(AVFormatContext* context) const noexcept {
        context->pb = nullptr;
        avformat_free_context(context);
    }
};

// Gives FileIo a descriptor of its own to close, so the caller's stays open.
int Duplicate(int fd) {
    int copy = ::dup(fd);
    if (copy < 0) {
        Throw(ErrorKind::General, "cannot finish the video: out of file descriptors");
    }
    return copy;
}

// The header goes before the samples (a reader learns the duration from the first bytes): the
// writer then reads its file back for a second pass, which it opens through these, over the
// descriptor it writes.
struct SecondPass {
    int Fd = -1;
    std::vector<std::unique_ptr<ffmpeg::FileIo>> Open;

    // FFmpeg calls this in place of its own opener. The URL is ignored, as the file meant is the
    // one being written; write requests are refused, since the output already goes through pb.
    static int OpenIo(AVFormatContext* context, AVIOContext** pb, const char*, int flags, AVDictionary**) {
        auto* pass = static_cast<SecondPass*>(context->opaque);
        if ((flags & AVIO_FLAG_WRITE) != 0 || pass == nullptr) {
            return AVERROR(EPERM);
        }
        int copy = ::dup(pass->Fd);
        if (copy < 0) {
            return AVERROR(errno);
        }
        // An exception must not pass through FFmpeg's C frames, so it becomes an error code.
        try {
            pass->Open.push_back(ffmpeg::FileIo::Open(copy, ffmpeg::FileIo::Mode::Read));
        } catch (...) {
            return AVERROR(ENOMEM);
        }
        *pb = pass->Open.back()->Context();
        return 0;
    }
    static int CloseIo(AVFormatContext* context, AVIOContext* pb) {
        auto* pass = static_cast<SecondPass*>(context->opaque);
        if (pass == nullptr) {
            return 0;
        }
        // Destroying the matching FileIo ends that reader; a pb that is not in the list changes
        // nothing.
        std::erase_if(pass->Open, [pb](const auto& io) { return io->Context() == pb; });
        return 0;
    }
};

void Check(int result, const char* what) {
    if (result < 0) {
        Throw(ErrorKind::General, std::string(what) + ": " + ffmpeg::ErrorText(result));
    }
}

} // namespace

void RemuxToPlainMp4(int sourceFd, int targetFd) {
    ffmpeg::QuietLogging();
    // Declared before the contexts, so both are destroyed after them: locals go in reverse order,
    // and the contexts hold plain pointers to this I/O.
    auto sourceIo = ffmpeg::FileIo::Open(Duplicate(sourceFd), ffmpeg::FileIo::Mode::Read);
    auto targetIo = ffmpeg::FileIo::Open(Duplicate(targetFd), ffmpeg::FileIo::Mode::Write);

    AVFormatContext* rawInput = avformat_alloc_context();
    if (rawInput == nullptr) {
        Throw(ErrorKind::General, "out of memory");
    }
    rawInput->pb = sourceIo->Context();
    // On failure avformat_open_input frees the context itself.
    Check(avformat_open_input(&rawInput, nullptr, av_find_input_format("mp4"), nullptr),
          "cannot read the recording to finish it");
    std::unique_ptr<AVFormatContext, DetachInput> input(rawInput);

    SecondPass secondPass; // outlives the writer that uses it
    secondPass.Fd = targetFd;
    AVFormatContext* rawOutput = nullptr;
    Check(avformat_alloc_output_context2(&rawOutput, nullptr, "mp4", nullptr), "cannot create an MP4 writer");
    std::unique_ptr<AVFormatContext, DetachOutput> output(rawOutput);
    output->pb = targetIo->Context();
    // OpenIo and CloseIo are handed only the context, so opaque is how they find the descriptor
    // and the open readers.
    output->opaque = &secondPass;
    output->io_open = &SecondPass::OpenIo;
    output->io_close2 = &SecondPass::CloseIo;
    // The file's tags, but not those the reader makes up from the header the writer rewrites.
    const AVDictionaryEntry* tag = nullptr;
    while ((tag = av_dict_get(input->metadata, "", tag, AV_DICT_IGNORE_SUFFIX)) != nullptr) {
        std::string_view key = tag->key;
        if (key != "major_brand" && key != "minor_version" && key != "compatible_brands" &&
            key != "encoder") {
            av_dict_set(&output->metadata, tag->key, tag->value, 0);
        }
    }

    // Every stream, whatever it carries: the recorder's tracks are copied as they are.
    std::vector<int> mapped(input->nb_streams, -1);
    for (unsigned index = 0; index < input->nb_streams; ++index) {
        const AVStream* from = input->streams[index];
        AVMediaType type = from->codecpar->codec_type;
        if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO && type != AVMEDIA_TYPE_SUBTITLE) {
            continue;
        }
        AVStream* to = avformat_new_stream(output.get(), nullptr);
        if (to == nullptr) {
            Throw(ErrorKind::General, "out of memory");
        }
        Check(avcodec_parameters_copy(to->codecpar, from->codecpar), "cannot describe a track");
        // The source's tag may not suit this writer; zero lets it choose one for the codec.
        to->codecpar->codec_tag = 0;
        // Only a hint: avformat_write_header may settle on another time base, so packets are
        // rescaled later to the stream's final value.
        to->time_base = from->time_base;
        to->avg_frame_rate = from->avg_frame_rate;
        to->disposition = from->disposition;
        av_dict_copy(&to->metadata, from->metadata, 0);
        for (int side = 0; side < from->nb_side_data; ++side) {
            const AVPacketSideData& data = from->side_data[side];
            uint8_t* copy = av_stream_new_side_data(to, data.type, data.size);
            if (copy == nullptr) {
                Throw(ErrorKind::General, "out of memory");
            }
            std::copy(data.data, data.data + data.size, copy);
        }
        // Skipped streams keep -1 and the rest close up: video, data, audio gives 0, -1, 1.
        mapped[index] = to->index;
    }

    {
        ffmpeg::Dictionary options;
        // Without use_metadata_tags the writer would drop tags outside its known set; faststart
        // asks for the second pass that moves the index to the front.
        options.Set("movflags", "use_metadata_tags+faststart");
        Check(avformat_write_header(output.get(), options.Address()), "cannot write the finished video");
    }
    ffmpeg::PacketPtr packet(av_packet_alloc());
    if (!packet) {
        Throw(ErrorKind::General, "out of memory");
    }
    for (;;) {
        int result = av_read_frame(input.get(), packet.get());
        if (result == AVERROR_EOF) {
            break;
        }
        Check(result, "cannot read the recording to finish it");
        // The bounds check covers a stream the reader may add after the map was built; its packets
        // are skipped like those of an unmapped one.
        int target =
            packet->stream_index < static_cast<int>(mapped.size()) ? mapped[packet->stream_index] : -1;
        if (target < 0) {
            av_packet_unref(packet.get());
            continue;
        }
        // With a source base of 1/1000 and a target base of 1/16000, a timestamp of 40 becomes
        // 640, still 40 ms.
        av_packet_rescale_ts(packet.get(), input->streams[packet->stream_index]->time_base,
                             output->streams[target]->time_base);
        packet->stream_index = target;
        packet->pos = -1;
        // Takes the packet's reference, also on failure.
        Check(av_interleaved_write_frame(output.get(), packet.get()), "cannot write the finished video");
    }
    // Writes out packets still queued for interleaving, then the index, and runs the second pass
    // through OpenIo.
    Check(av_write_trailer(output.get()), "cannot complete the finished video");
    // A late write error may show only once the buffer is emptied, so the flush comes before the
    // check.
    avio_flush(output->pb);
    // FileIo's error is a positive errno and pb's a negative FFmpeg code, so just the first needs
    // AVERROR: 28 becomes -28.
    if (targetIo->Error() != 0 || output->pb->error < 0) {
        Throw(ErrorKind::General,
              "cannot write the finished video: " +
                  ffmpeg::ErrorText(targetIo->Error() != 0 ? AVERROR(targetIo->Error()) : output->pb->error));
    }
}

} // namespace vek::media
