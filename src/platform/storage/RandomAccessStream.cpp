/*
 * Keeps a stream's bytes in one growing vector and offers a helper that reads a whole stream of
 * either kind through the interface. Each operation locks the mutex, checks that the stream is
 * open, and works on the shared buffer and position. Reads and writes move the same position, so a
 * reader has to seek back after writing.
 */
#include "platform/storage/RandomAccessStream.h"

#include "platform/foundation/PlatformError.h"

#include <algorithm>
#include <limits>

namespace vek::storage {

using foundation::ErrorKind;
using foundation::Task;
using foundation::Throw;

// The caller must hold _mutex, which also guards _closed.
void InMemoryRandomAccessStream::CheckOpen() const {
    if (_closed) {
        Throw(ErrorKind::InvalidState, "the stream is closed");
    }
}

uint64_t InMemoryRandomAccessStream::Size() const {
    std::lock_guard lock(_mutex);
    CheckOpen();
    return _data.size();
}

uint64_t InMemoryRandomAccessStream::Position() const {
    std::lock_guard lock(_mutex);
    CheckOpen();
    return _position;
}

void InMemoryRandomAccessStream::Seek(uint64_t position) {
    std::lock_guard lock(_mutex);
    CheckOpen();
    _position = position;
}

Task<std::vector<uint8_t>> InMemoryRandomAccessStream::ReadAsync(uint32_t count) {
    std::vector<uint8_t> out;
    {
        std::lock_guard lock(_mutex);
        CheckOpen();
        // A position at or past the end gives an empty result and does not move.
        if (_position < _data.size()) {
            uint64_t n = std::min<uint64_t>(count, _data.size() - _position);
            out.assign(_data.begin() + static_cast<ptrdiff_t>(_position),
                       _data.begin() + static_cast<ptrdiff_t>(_position + n));
            _position += n;
        }
    }
    co_return out;
}

void InMemoryRandomAccessStream::Write(std::span<const uint8_t> bytes) {
    std::lock_guard lock(_mutex);
    CheckOpen();
    if (_position > std::numeric_limits<size_t>::max() - bytes.size()) {
        Throw(ErrorKind::InvalidArgument, "the stream would grow past the address space");
    }
    // With 10 bytes held, writing 3 at position 12 makes end 15: resize fills bytes 10 and 11 with
    // zeros. Writing 3 at position 4 ends at 7 and leaves the size at 10.
    size_t end = static_cast<size_t>(_position) + bytes.size();
    if (end > _data.size()) {
        _data.resize(end);
    }
    std::copy(bytes.begin(), bytes.end(), _data.begin() + static_cast<ptrdiff_t>(_position));
    _position = end;
}

Task<void> InMemoryRandomAccessStream::WriteAsync(std::vector<uint8_t> bytes) {
    Write(bytes);
    co_return;
}

Task<void> InMemoryRandomAccessStream::FlushAsync() {
    std::lock_guard lock(_mutex);
    CheckOpen();
    co_return;
}

void InMemoryRandomAccessStream::Close() {
    std::lock_guard lock(_mutex);
    _closed = true;
    // clear() alone keeps the capacity; shrink_to_fit asks for the memory back even while others
    // still hold the closed stream.
    _data.clear();
    _data.shrink_to_fit();
}

bool InMemoryRandomAccessStream::IsClosed() const {
    std::lock_guard lock(_mutex);
    return _closed;
}

std::vector<uint8_t> InMemoryRandomAccessStream::Snapshot() const {
    std::lock_guard lock(_mutex);
    CheckOpen();
    return _data;
}

// The stream is held by reference across the awaits, so the caller must keep it alive and let
// nobody else move its position until the task is done.
Task<std::vector<uint8_t>> ReadAllAsync(IRandomAccessStream& stream) {
    stream.Seek(0);
    std::vector<uint8_t> all;
    for (;;) {
        auto chunk = co_await stream.ReadAsync(1 << 20);
        // Only an empty chunk means the end, since a read may return less than asked. A stream of
        // 2.5 MiB takes four reads: 1, 1, 0.5 and 0 MiB.
        if (chunk.empty()) {
            break;
        }
        all.insert(all.end(), chunk.begin(), chunk.end());
    }
    co_return all;
}

} // namespace vek::storage
