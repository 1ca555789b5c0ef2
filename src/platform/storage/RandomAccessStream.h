// Random-access byte streams: the interface the platform's operations read and write, and the
// growing in-memory stream that holds a captured photo until it is saved.
#pragma once

#include "platform/foundation/Task.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace vek::storage {

class IRandomAccessStream {
public:
    virtual ~IRandomAccessStream() = default;

    virtual uint64_t Size() const = 0;
    virtual uint64_t Position() const = 0;
    // Moves the position; past the end is allowed (a later write fills the gap with zeros).
    virtual void Seek(uint64_t position) = 0;
    virtual bool CanRead() const = 0;
    virtual bool CanWrite() const = 0;

    // Reads up to `count` bytes from the position and advances it; fewer at the end.
    virtual foundation::Task<std::vector<uint8_t>> ReadAsync(uint32_t count) = 0;
    // Writes at the position and advances it.
    virtual foundation::Task<void> WriteAsync(std::vector<uint8_t> bytes) = 0;
    // Makes what was written durable (for a file: on disk when the task completes).
    virtual foundation::Task<void> FlushAsync() = 0;
    // Releases the stream; any later call fails with InvalidState. Closing twice is harmless.
    virtual void Close() = 0;
    virtual bool IsClosed() const = 0;
};

// A stream held in memory; thread-safe, since a capture fills it on a worker thread.
class InMemoryRandomAccessStream final : public IRandomAccessStream {
public:
    InMemoryRandomAccessStream() = default;

    uint64_t Size() const override;
    uint64_t Position() const override;
    void Seek(uint64_t position) override;
    bool CanRead() const override { return true; }
    bool CanWrite() const override { return true; }
    foundation::Task<std::vector<uint8_t>> ReadAsync(uint32_t count) override;
    foundation::Task<void> WriteAsync(std::vector<uint8_t> bytes) override;
    foundation::Task<void> FlushAsync() override;
    void Close() override;
    bool IsClosed() const override;

    // Synchronous access for the platform's own workers (no copy of the buffer is promised).
    void Write(std::span<const uint8_t> bytes);
    std::vector<uint8_t> Snapshot() const; // the whole content, independent of the position

private:
    void CheckOpen() const;

    mutable std::mutex _mutex;
    std::vector<uint8_t> _data;
    uint64_t _position = 0;
    bool _closed = false;
};

// Reads a whole stream from its start, whatever its position (the position is left at the end).
foundation::Task<std::vector<uint8_t>> ReadAllAsync(IRandomAccessStream& stream);

} // namespace vek::storage
