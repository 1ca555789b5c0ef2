/*
 * Offers the file operations of the gallery and of saving on top of a shared FileEntry, which
 * holds the folder and the current name. Deleting, opening and making thumbnails run on the
 * executor; their jobs capture the entry and not this object, so they can outlast it.
 */
#include "platform/storage/StorageFile.h"

#include "platform/foundation/Executor.h"
#include "platform/storage/FileEntry.h"
#include "platform/storage/FileRandomAccessStream.h"
#include "platform/storage/FolderHandle.h"
#include "platform/storage/StorageNames.h"
#include "platform/storage/SystemError.h"
#include "platform/storage/Thumbnailer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace vek::storage {

using foundation::RunOnExecutorAsync;
using foundation::Task;

namespace {
constexpr int MaxThumbnailEdge = 1024;
}

StorageFile::StorageFile(std::shared_ptr<const FolderHandle> folder, std::string name)
    : _entry(std::make_shared<FileEntry>(std::move(folder), std::move(name))) {}

// Shares the given entry, so a name changed by a commit shows here too.
StorageFile::StorageFile(std::shared_ptr<FileEntry> entry) : _entry(std::move(entry)) {}

std::string StorageFile::Name() const {
    return _entry->Name();
}

std::string StorageFile::Path() const {
    return _entry->Path();
}

const std::shared_ptr<const FolderHandle>& StorageFile::Folder() const {
    return _entry->Folder();
}

std::string StorageFile::FileType() const {
    // The result is built while the temporary name still exists, so it does not depend on that
    // name's storage afterwards.
    return std::string(Extension(_entry->Name()));
}

Task<void> StorageFile::DeleteAsync() {
    return RunOnExecutorAsync([entry = _entry] {
        // A pending file has nothing on the disk to unlink, so only its reservation is dropped.
        // CheckPending first picks up a file that a writer has made under the name, which then has
        // to be unlinked.
        if (entry->CheckPending()) {
            entry->ForgetPending();
            return;
        }
        std::string name = entry->Name();
        if (unlinkat(entry->Folder()->Fd(), name.c_str(), 0) != 0) {
            ThrowSystemError(errno, "cannot delete \"" + name + "\"");
        }
    });
}

Task<std::shared_ptr<IRandomAccessStream>> StorageFile::OpenAsync(FileAccessMode accessMode) {
    return RunOnExecutorAsync([entry = _entry, accessMode]() -> std::shared_ptr<IRandomAccessStream> {
        return FileRandomAccessStream::Open(entry, accessMode);
    });
}

Task<std::shared_ptr<StorageItemThumbnail>>
StorageFile::GetThumbnailAsync(ThumbnailMode, uint32_t requestedSize, ThumbnailOptions options) {
    // The mode has no influence on the result. With a scale of 1.5, a request of 200 gives an edge
    // of 300, and 1000 gives 1500, which is cut to 1024; a request of 0 becomes 1.
    double edge = requestedSize;
    if ((static_cast<int>(options) & static_cast<int>(ThumbnailOptions::UseCurrentScale)) != 0) {
        edge *= ThumbnailScale();
    }
    int targetEdge = std::clamp(static_cast<int>(std::lround(edge)), 1, MaxThumbnailEdge);
    return RunOnExecutorAsync([entry = _entry, targetEdge]() -> std::shared_ptr<StorageItemThumbnail> {
        std::optional<std::vector<uint8_t>> jpeg =
            MakeThumbnail(*entry->Folder(), entry->Name(), entry->Path(), targetEdge);
        // Empty data is treated like a missing picture, so callers have only null to check for.
        if (!jpeg || jpeg->empty()) {
            return nullptr;
        }
        return std::make_shared<StorageItemThumbnail>(std::move(*jpeg));
    });
}

} // namespace vek::storage
