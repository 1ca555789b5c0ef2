#include "platform/storage/StorageFile.h"

#include "platform/foundation/Executor.h"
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
    : _folder(std::move(folder)), _name(std::move(name)),
      _path(_folder->Path() == "/" ? "/" + _name : _folder->Path() + "/" + _name) {}

std::string StorageFile::FileType() const {
    return std::string(Extension(_name));
}

Task<void> StorageFile::DeleteAsync() {
    return RunOnExecutorAsync([folder = _folder, name = _name] {
        if (unlinkat(folder->Fd(), name.c_str(), 0) != 0) {
            ThrowSystemError(errno, "cannot delete \"" + name + "\"");
        }
    });
}

Task<std::shared_ptr<IRandomAccessStream>> StorageFile::OpenAsync(FileAccessMode accessMode) {
    return RunOnExecutorAsync(
        [folder = _folder, name = _name, accessMode]() -> std::shared_ptr<IRandomAccessStream> {
            return FileRandomAccessStream::Open(folder, name, accessMode);
        });
}

Task<std::shared_ptr<StorageItemThumbnail>>
StorageFile::GetThumbnailAsync(ThumbnailMode, uint32_t requestedSize, ThumbnailOptions options) {
    double edge = requestedSize;
    if ((static_cast<int>(options) & static_cast<int>(ThumbnailOptions::UseCurrentScale)) != 0) {
        edge *= ThumbnailScale();
    }
    int targetEdge = std::clamp(static_cast<int>(std::lround(edge)), 1, MaxThumbnailEdge);
    return RunOnExecutorAsync([folder = _folder, name = _name, path = _path,
                               targetEdge]() -> std::shared_ptr<StorageItemThumbnail> {
        std::optional<std::vector<uint8_t>> jpeg = MakeThumbnail(*folder, name, path, targetEdge);
        if (!jpeg || jpeg->empty()) {
            return nullptr;
        }
        return std::make_shared<StorageItemThumbnail>(std::move(*jpeg));
    });
}

} // namespace vek::storage
