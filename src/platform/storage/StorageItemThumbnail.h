// A thumbnail of a file: a stream of encoded JPEG data, read like any other stream.
#pragma once

#include "platform/storage/RandomAccessStream.h"

#include <cstdint>
#include <vector>

namespace vek::storage {

enum class ThumbnailMode {
    PicturesView = 0,
    VideosView = 1,
    MusicView = 2,
    DocumentsView = 3,
    ListView = 4,
    SingleItem = 5,
};

enum class ThumbnailOptions {
    None = 0,
    ReturnOnlyIfCached = 1,
    ResizeThumbnail = 2,
    UseCurrentScale = 4,
};

// The display's scale factor that UseCurrentScale multiplies the requested size by; the host
// sets it from the display (1.0 until then). Thread-safe.
void SetThumbnailScale(double scale);
double ThumbnailScale();

class StorageItemThumbnail final : public IRandomAccessStream {
public:
    explicit StorageItemThumbnail(std::vector<uint8_t> jpeg);

    uint64_t Size() const override { return _data.Size(); }
    uint64_t Position() const override { return _data.Position(); }
    void Seek(uint64_t position) override { _data.Seek(position); }
    bool CanRead() const override { return true; }
    bool CanWrite() const override { return false; }
    foundation::Task<std::vector<uint8_t>> ReadAsync(uint32_t count) override {
        return _data.ReadAsync(count);
    }
    foundation::Task<void> WriteAsync(std::vector<uint8_t> bytes) override;
    foundation::Task<void> FlushAsync() override { return _data.FlushAsync(); }
    void Close() override { _data.Close(); }
    bool IsClosed() const override { return _data.IsClosed(); }

    // The encoded picture as a whole.
    std::vector<uint8_t> Snapshot() const { return _data.Snapshot(); }

private:
    InMemoryRandomAccessStream _data;
};

} // namespace vek::storage
