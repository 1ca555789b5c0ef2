// A random-access stream over a file of a folder. Opened for reading it reads the file; opened
// for writing it works on a hidden copy that each flush commits over the file in one step. A new
// file (still pending) starts from an empty copy, and its first flush puts it under its name.
#pragma once

#include "platform/storage/FileEntry.h"
#include "platform/storage/FolderHandle.h"
#include "platform/storage/RandomAccessStream.h"
#include "platform/storage/StorageFile.h"
#include "platform/storage/UniqueFd.h"

#include <memory>
#include <mutex>
#include <string>

namespace vek::storage {

class FileRandomAccessStream final : public IRandomAccessStream,
                                     public std::enable_shared_from_this<FileRandomAccessStream> {
public:
    // Blocking: opens the file (and for ReadWrite makes its working copy). Run it on an executor.
    static std::shared_ptr<FileRandomAccessStream> Open(std::shared_ptr<FileEntry> entry,
                                                        FileAccessMode mode);
    ~FileRandomAccessStream() override;

    uint64_t Size() const override;
    uint64_t Position() const override;
    void Seek(uint64_t position) override;
    bool CanRead() const override { return true; }
    bool CanWrite() const override { return _mode == FileAccessMode::ReadWrite; }
    foundation::Task<std::vector<uint8_t>> ReadAsync(uint32_t count) override;
    foundation::Task<void> WriteAsync(std::vector<uint8_t> bytes) override;
    // For a written stream: the content is on disk under the file's name when this completes.
    foundation::Task<void> FlushAsync() override;
    void Close() override;
    bool IsClosed() const override;

    FileAccessMode Mode() const { return _mode; }

    // The blocking operations the asynchronous ones run on the executor.
    std::vector<uint8_t> Read(uint32_t count);
    void Write(std::span<const uint8_t> bytes);
    void Flush();

    struct Token {};
    FileRandomAccessStream(Token, std::shared_ptr<FileEntry> entry, FileAccessMode mode);

private:
    void CheckOpen() const;
    void StartWorkingCopy(); // needs _mutex
    void DiscardWorkingCopy() noexcept;

    mutable std::mutex _mutex;
    std::shared_ptr<FileEntry> _entry;
    std::shared_ptr<const FolderHandle> _folder;
    std::string _name; // as the stream was opened, for messages
    FileAccessMode _mode;
    UniqueFd _fd;             // the working copy while one is pending, else the file itself
    std::string _workingName; // empty when nothing is pending
    uint64_t _size = 0;
    uint64_t _position = 0;
    bool _closed = false;
};

} // namespace vek::storage
