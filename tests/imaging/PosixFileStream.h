// A minimal write stream over a new file (write, fsync on flush), so the imaging tests and
// benchmarks write real files independently of the storage room's streams.
#pragma once

#include "platform/foundation/PlatformError.h"
#include "platform/storage/RandomAccessStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace vek::imaging::testing {

// Owns the file descriptor from construction until Close. Creating the stream empties a file that
// already exists at the path.
class PosixFileStream final : public storage::IRandomAccessStream {
public:
    explicit PosixFileStream(const std::string& path)
        : _fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {
        if (_fd < 0) {
            foundation::Throw(foundation::ErrorKind::General, "cannot create " + path);
        }
    }
    ~PosixFileStream() override { Close(); }

    uint64_t Size() const override { return _size; }
    uint64_t Position() const override { return _position; }
    // Only the number changes; the next write passes it to pwrite as the file offset.
    void Seek(uint64_t position) override { _position = position; }
    bool CanRead() const override { return false; }
    bool CanWrite() const override { return true; }
    foundation::Task<std::vector<uint8_t>> ReadAsync(uint32_t) override {
        // Not a coroutine, so the error is thrown by the call itself and not when the task is
        // awaited.
        foundation::Throw(foundation::ErrorKind::NotSupported, "write-only stream");
    }
    foundation::Task<void> WriteAsync(std::vector<uint8_t> bytes) override {
        Write(bytes);
        co_return;
    }
    foundation::Task<void> FlushAsync() override {
        Flush();
        co_return;
    }
    void Close() override {
        if (_fd >= 0) {
            ::close(_fd);
            // Marks the stream as closed, so a second Close, such as the destructor's, does
            // nothing.
            _fd = -1;
        }
    }
    bool IsClosed() const override { return _fd < 0; }

    void Write(std::span<const uint8_t> bytes) {
        size_t done = 0;
        // pwrite may take fewer bytes than asked: if 4 of 10 are written, the next round starts at
        // byte 4 and four bytes further into the file. After an error, position and size keep
        // their old values.
        while (done < bytes.size()) {
            const ssize_t n =
                ::pwrite(_fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(_position + done));
            if (n <= 0) {
                foundation::Throw(foundation::ErrorKind::General, "write failed");
            }
            done += static_cast<size_t>(n);
        }
        _position += done;
        // Writing over earlier bytes must not shrink the size: with 100 bytes, a seek to 0 and a
        // write of 10 leave it at 100.
        _size = std::max(_size, _position);
    }
    void Flush() {
        if (::fsync(_fd) != 0) {
            foundation::Throw(foundation::ErrorKind::General, "fsync failed");
        }
    }

private:
    int _fd;
    uint64_t _size = 0;
    uint64_t _position = 0;
};

} // namespace vek::imaging::testing
