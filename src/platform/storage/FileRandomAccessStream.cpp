/*
 * Serves reads from an open descriptor and keeps writes in a hidden copy until a flush puts that
 * copy under the file's name. Open picks the starting content: an empty temporary, the file
 * itself, or a copy of it. Write changes the copy and Flush commits it, after which the same
 * descriptor refers to the committed file. A non-empty _workingName marks a copy that Flush still
 * has to commit and Close has to unlink. One mutex guards the descriptor, size, position and
 * closed flag, so blocking operations on one stream run one at a time; the asynchronous calls run
 * them on the executor.
 */
#include "platform/storage/FileRandomAccessStream.h"

#include "platform/foundation/Executor.h"
#include "platform/foundation/PlatformError.h"
#include "platform/storage/SystemError.h"
#include "platform/storage/TemporaryFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace vek::storage {

using foundation::ErrorKind;
using foundation::RunOnExecutorAsync;
using foundation::Task;
using foundation::Throw;

namespace {
// Copies the whole of `from` into `to` (both at offset 0), in the kernel where it can.
void CopyContent(int from, int to, uint64_t size) {
    loff_t in = 0;
    loff_t out = 0;
    while (static_cast<uint64_t>(in) < size) {
        ssize_t n = copy_file_range(from, &in, to, &out, size - static_cast<uint64_t>(in), 0);
        if (n > 0) {
            continue;
        }
        if (n == 0) {
            break; // the file shrank meanwhile
        }
        if (errno == EINTR) {
            continue;
        }
        // These errors mean the kernel cannot copy between these two descriptors, so the copy goes
        // on in user space. copy_file_range has already advanced both offsets by what it copied:
        // if it stops after 1 MiB, the loop below starts reading and writing at 1 MiB.
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
            ThrowSystemError(errno, "cannot copy the file's content");
        }
        std::vector<uint8_t> buffer(1 << 16);
        for (;;) {
            ssize_t r = pread(from, buffer.data(), buffer.size(), in);
            if (r < 0 && errno == EINTR) {
                continue;
            }
            if (r < 0) {
                ThrowSystemError(errno, "cannot read the file");
            }
            if (r == 0) {
                return;
            }
            // pwrite may take fewer bytes than asked, so the rest of the buffer is offered again
            // until the whole block is out.
            for (ssize_t done = 0; done < r;) {
                ssize_t w = pwrite(to, buffer.data() + done, static_cast<size_t>(r - done), out);
                if (w < 0 && errno == EINTR) {
                    continue;
                }
                if (w < 0) {
                    ThrowSystemError(errno, "cannot write the file");
                }
                done += w;
                out += w;
            }
            in += r;
        }
    }
}
} // namespace

// The members are initialized in their declared order, so _entry must stay declared before _folder
// and _name, which are read from it. The parameter has been moved from by then.
FileRandomAccessStream::FileRandomAccessStream(Token, std::shared_ptr<FileEntry> entry, FileAccessMode mode)
    : _entry(std::move(entry)), _folder(_entry->Folder()), _name(_entry->Name()), _mode(mode) {}

std::shared_ptr<FileRandomAccessStream> FileRandomAccessStream::Open(std::shared_ptr<FileEntry> entry,
                                                                     FileAccessMode mode) {
    auto stream = std::make_shared<FileRandomAccessStream>(Token{}, std::move(entry), mode);
    if (stream->_entry->CheckPending()) {
        if (mode != FileAccessMode::ReadWrite) {
            ThrowSystemError(ENOENT, "\"" + stream->_name + "\" has no content yet");
        }
        // Nothing is on the disk under the name yet: the content starts empty in its own copy.
        TemporaryFile copy = CreateTemporaryFile(stream->_folder->Fd(), stream->_name);
        std::lock_guard lock(stream->_mutex);
        stream->_fd = std::move(copy.Fd);
        stream->_workingName = std::move(copy.Name);
        return stream;
    }
    // O_NOFOLLOW makes the open fail when the name is a symbolic link, so the content is not taken
    // from wherever a link points.
    UniqueFd file(openat(stream->_folder->Fd(), stream->_name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file) {
        ThrowSystemError(errno, "cannot open \"" + stream->_name + "\"");
    }
    struct stat st {};
    if (fstat(file.Get(), &st) != 0) {
        ThrowSystemError(errno, "cannot read the state of \"" + stream->_name + "\"");
    }
    // Opening a directory with O_RDONLY succeeds, so the type has to be checked on the open
    // descriptor.
    if (!S_ISREG(st.st_mode)) {
        Throw(ErrorKind::InvalidArgument, "\"" + stream->_name + "\" is not a regular file");
    }
    // Descriptor and size must be set before StartWorkingCopy, which copies _size bytes out of
    // _fd.
    stream->_fd = std::move(file);
    stream->_size = static_cast<uint64_t>(st.st_size);
    if (mode == FileAccessMode::ReadWrite) {
        std::lock_guard lock(stream->_mutex);
        stream->StartWorkingCopy();
    }
    return stream;
}

FileRandomAccessStream::~FileRandomAccessStream() {
    Close();
}

// Copies the current content and permission bits into a new temporary. _fd and _workingName change
// only after the copy has succeeded, so after a failure the stream still reads the file it had.
void FileRandomAccessStream::StartWorkingCopy() {
    struct stat st {};
    if (fstat(_fd.Get(), &st) != 0) {
        ThrowSystemError(errno, "cannot read the state of \"" + _name + "\"");
    }
    TemporaryFile copy = CreateTemporaryFile(_folder->Fd(), _name);
    try {
        fchmod(copy.Fd.Get(), st.st_mode & 07777);
        if (_size > 0) {
            CopyContent(_fd.Get(), copy.Fd.Get(), _size);
        }
    } catch (...) {
        // _workingName does not hold this name yet, so Close would not find the temporary; it has
        // to be unlinked here.
        unlinkat(_folder->Fd(), copy.Name.c_str(), 0);
        throw;
    }
    _fd = std::move(copy.Fd);
    _workingName = std::move(copy.Name);
}

void FileRandomAccessStream::DiscardWorkingCopy() noexcept {
    if (!_workingName.empty()) {
        unlinkat(_folder->Fd(), _workingName.c_str(), 0);
        _workingName.clear();
    }
}

// Callers hold _mutex already. It is not recursive, so code under the lock must use the fields and
// not public methods such as Size().
void FileRandomAccessStream::CheckOpen() const {
    if (_closed) {
        Throw(ErrorKind::InvalidState, "the stream is closed");
    }
}

uint64_t FileRandomAccessStream::Size() const {
    std::lock_guard lock(_mutex);
    CheckOpen();
    return _size;
}

uint64_t FileRandomAccessStream::Position() const {
    std::lock_guard lock(_mutex);
    CheckOpen();
    return _position;
}

void FileRandomAccessStream::Seek(uint64_t position) {
    std::lock_guard lock(_mutex);
    CheckOpen();
    _position = position;
}

bool FileRandomAccessStream::IsClosed() const {
    std::lock_guard lock(_mutex);
    return _closed;
}

// Waits for a running operation to release the mutex, then drops whatever was not flushed. The
// early return makes a second call, such as the destructor's, do nothing.
void FileRandomAccessStream::Close() {
    std::lock_guard lock(_mutex);
    if (_closed) {
        return;
    }
    _closed = true;
    DiscardWorkingCopy();
    _fd.Reset();
}

std::vector<uint8_t> FileRandomAccessStream::Read(uint32_t count) {
    std::lock_guard lock(_mutex);
    CheckOpen();
    std::vector<uint8_t> out;
    if (_position >= _size || count == 0) {
        return out;
    }
    // Limits the buffer to what is left: with size 10, position 7 and count 100 it holds 3 bytes.
    // The comparison is made in 64 bits, so a large remainder is not cut before it is compared.
    out.resize(static_cast<size_t>(std::min<uint64_t>(count, _size - _position)));
    size_t done = 0;
    while (done < out.size()) {
        ssize_t n =
            pread(_fd.Get(), out.data() + done, out.size() - done, static_cast<off_t>(_position + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ThrowSystemError(errno, "cannot read \"" + _name + "\"");
        }
        if (n == 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    // The file may end sooner than _size says; the result then shrinks to the bytes really read,
    // and the position moves by that number.
    out.resize(done);
    _position += done;
    return out;
}

void FileRandomAccessStream::Write(std::span<const uint8_t> bytes) {
    std::lock_guard lock(_mutex);
    CheckOpen();
    if (_mode != FileAccessMode::ReadWrite) {
        Throw(ErrorKind::AccessDenied, "the stream of \"" + _name + "\" was opened for reading");
    }
    // Subtracting on the right keeps the test from wrapping, as position + size could after a Seek
    // to a huge offset.
    if (_position > static_cast<uint64_t>(std::numeric_limits<off_t>::max()) - bytes.size()) {
        Throw(ErrorKind::InvalidArgument, "the write would pass the largest file size");
    }
    // After a flush _fd is the committed file itself, so writing without a new copy would change
    // the visible file in place. The first write after each flush therefore pays for a copy of the
    // whole content.
    if (_workingName.empty()) {
        StartWorkingCopy(); // the previous flush committed the copy: the next change gets its own
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n =
            pwrite(_fd.Get(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(_position + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ThrowSystemError(errno, "cannot write \"" + _name + "\"");
        }
        done += static_cast<size_t>(n);
    }
    _position += done;
    // Overwriting 4 bytes at the start of a 10-byte file leaves the size at 10; writing 4 bytes at
    // position 8 raises it to 12.
    _size = std::max(_size, _position);
}

void FileRandomAccessStream::Flush() {
    std::lock_guard lock(_mutex);
    CheckOpen();
    if (_workingName.empty()) {
        return; // nothing pending (a read stream, or no change since the last flush)
    }
    if (_entry->IsPending()) {
        _entry->CommitPending(_fd.Get(), _workingName);
        // The commit may have had to take another free variant of the name; later flushes and
        // messages must use the one it got.
        _name = _entry->Name();
        return;
    }
    // The content must reach the disk before the rename, or a crash could leave the name pointing
    // at incomplete data.
    if (fsync(_fd.Get()) != 0) {
        ThrowSystemError(errno, "cannot write \"" + _name + "\" to the disk");
    }
    if (renameat(_folder->Fd(), _workingName.c_str(), _folder->Fd(), _name.c_str()) != 0) {
        ThrowSystemError(errno, "cannot put the content in place of \"" + _name + "\"");
    }
    // The hidden name is gone after the rename. Clearing it keeps Close from unlinking it and
    // tells the next Write to make a new copy.
    _workingName.clear();
    // The new name must be on the disk too, or a crash could bring back the empty file.
    if (fsync(_folder->Fd()) != 0) {
        ThrowSystemError(errno, "cannot write the folder of \"" + _name + "\" to the disk");
    }
}

// The task holds a shared reference, so the stream outlives a queued operation even if the caller
// lets go of it. This needs a stream owned by a shared_ptr, as Open returns.
Task<std::vector<uint8_t>> FileRandomAccessStream::ReadAsync(uint32_t count) {
    return RunOnExecutorAsync([self = shared_from_this(), count] { return self->Read(count); });
}

Task<void> FileRandomAccessStream::WriteAsync(std::vector<uint8_t> bytes) {
    return RunOnExecutorAsync([self = shared_from_this(), bytes = std::move(bytes)] { self->Write(bytes); });
}

Task<void> FileRandomAccessStream::FlushAsync() {
    return RunOnExecutorAsync([self = shared_from_this()] { self->Flush(); });
}

} // namespace vek::storage
