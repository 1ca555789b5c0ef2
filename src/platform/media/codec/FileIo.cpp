/*
 * Connects FFmpeg's buffered I/O to a descriptor through static callbacks that get the FileIo back
 * as their opaque pointer. They share _position: reads and writes go to that offset with pread and
 * pwrite, so the descriptor's own offset is neither used nor changed. Open passes the read or the
 * write callback according to the mode, plus Seek, and the destructor releases buffer, context and
 * descriptor in that order.
 */
#include "platform/media/codec/FileIo.h"

#include "platform/foundation/PlatformError.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vek::media::ffmpeg {

namespace {
constexpr int BufferSize = 64 * 1024;
}

std::unique_ptr<FileIo> FileIo::Open(int fd, Mode mode) {
    auto io = std::make_unique<FileIo>(Key{}, fd);
    auto* buffer = static_cast<unsigned char*>(av_malloc(BufferSize));
    if (buffer == nullptr) {
        foundation::Throw(foundation::ErrorKind::General, "out of memory");
    }
    bool writing = mode == Mode::Write;
    io->_context = avio_alloc_context(buffer, BufferSize, writing ? 1 : 0, io.get(),
                                      writing ? nullptr : &FileIo::ReadPacket,
                                      writing ? &FileIo::WritePacket : nullptr, &FileIo::Seek);
    if (io->_context == nullptr) {
        // The buffer has no owner until a context takes it, so it is freed by hand; io's
        // destructor closes the descriptor as the exception unwinds.
        av_free(buffer);
        foundation::Throw(foundation::ErrorKind::General, "out of memory");
    }
    return io;
}

FileIo::~FileIo() {
    if (_context != nullptr) {
        av_freep(&_context->buffer); // FFmpeg may have replaced the buffer it was given
        avio_context_free(&_context);
    }
    if (_fd >= 0) {
        ::close(_fd);
    }
}

int FileIo::ReadPacket(void* opaque, uint8_t* buffer, int size) {
    auto* io = static_cast<FileIo*>(opaque);
    for (;;) {
        ssize_t got = ::pread(io->_fd, buffer, static_cast<size_t>(size), io->_position);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            io->_error = io->_error != 0 ? io->_error : errno;
            return AVERROR(errno);
        }
        if (got == 0) {
            return AVERROR_EOF;
        }
        io->_position += got;
        return static_cast<int>(got);
    }
}

int FileIo::WritePacket(void* opaque, uint8_t* buffer, int size) {
    auto* io = static_cast<FileIo*>(opaque);
    int done = 0;
    while (done < size) {
        ssize_t put = ::pwrite(io->_fd, buffer + done, static_cast<size_t>(size - done), io->_position);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            // A write that takes nothing sets no errno, so it is reported as a full disk.
            int error = put < 0 ? errno : ENOSPC;
            io->_error = io->_error != 0 ? io->_error : error;
            return AVERROR(error);
        }
        done += static_cast<int>(put);
        io->_position += put;
        // Going back to patch earlier bytes leaves the end alone: after 5000 bytes, 8 more written
        // at 40 put _position at 48 while _end stays 5000.
        io->_end = std::max(io->_end, io->_position);
    }
    return size;
}

int64_t FileIo::Seek(void* opaque, int64_t offset, int whence) {
    auto* io = static_cast<FileIo*>(opaque);
    // AVSEEK_FORCE is a flag bit that may be combined with whence; left in, no case would match.
    whence &= ~AVSEEK_FORCE;
    struct stat st {};
    switch (whence) {
    case AVSEEK_SIZE:
        if (::fstat(io->_fd, &st) != 0) {
            return AVERROR(errno);
        }
        // A size query returns here without moving _position.
        return st.st_size;
    case SEEK_SET:
        break;
    case SEEK_CUR:
        offset += io->_position;
        break;
    case SEEK_END:
        if (::fstat(io->_fd, &st) != 0) {
            return AVERROR(errno);
        }
        // In a 1000-byte file an offset of -8 becomes 992.
        offset += st.st_size;
        break;
    default:
        return AVERROR(EINVAL);
    }
    if (offset < 0) {
        return AVERROR(EINVAL);
    }
    io->_position = offset;
    return offset;
}

} // namespace vek::media::ffmpeg
