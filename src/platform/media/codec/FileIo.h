// Media files read and written through an open descriptor, never by path: a recording opens
// wherever its folder is held, however long the folder's path, exactly like every other file.
#pragma once

extern "C" {
#include <libavformat/avio.h>
}

#include <cstdint>
#include <memory>

namespace vek::media::ffmpeg {

class FileIo {
    // Only Open makes one (the key is ours alone), yet through make_unique.
    struct Key {
        explicit Key() = default;
    };

public:
    enum class Mode { Read, Write };

    FileIo(Key, int fd) noexcept : _fd(fd) {}

    // Takes over `fd` (closed with the object). Throws foundation::PlatformError when out of memory.
    static std::unique_ptr<FileIo> Open(int fd, Mode mode);
    ~FileIo();
    FileIo(const FileIo&) = delete;
    FileIo& operator=(const FileIo&) = delete;

    // Hand this to a format context as its pb; detach it there before that context is freed.
    AVIOContext* Context() const noexcept { return _context; }
    int Fd() const noexcept { return _fd; }
    // The errno of the first failed write, read or seek; 0 while none failed.
    int Error() const noexcept { return _error; }
    // One past the last byte written so far.
    int64_t End() const noexcept { return _end; }

private:
    static int ReadPacket(void* opaque, uint8_t* buffer, int size);
    static int WritePacket(void* opaque, uint8_t* buffer, int size);
    static int64_t Seek(void* opaque, int64_t offset, int whence);

    int _fd;
    int64_t _position = 0;
    int64_t _end = 0;
    int _error = 0;
    AVIOContext* _context = nullptr;
};

} // namespace vek::media::ffmpeg
