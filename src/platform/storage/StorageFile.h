// A file in a folder on the file system: what a capture is saved into and the gallery shows.
#pragma once

#include "platform/foundation/Task.h"
#include "platform/storage/RandomAccessStream.h"
#include "platform/storage/StorageItemThumbnail.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vek::storage {

class FolderHandle;

enum class FileAccessMode {
    Read = 0,
    ReadWrite = 1,
};

class StorageFile {
public:
    // Made by StorageFolder (creation, queries); `name` is a plain name inside `folder`.
    StorageFile(std::shared_ptr<const FolderHandle> folder, std::string name);

    const std::string& Name() const { return _name; }
    const std::string& Path() const { return _path; } // absolute
    // The folder the file is in, held open: writers open the file through it, never by path.
    const std::shared_ptr<const FolderHandle>& Folder() const { return _folder; }
    // The extension with its dot, as written in the name (".jpg"), or empty.
    std::string FileType() const;

    // Removes the file from its folder.
    foundation::Task<void> DeleteAsync();

    // A stream over the content, positioned at the start. A stream opened for ReadWrite writes
    // into a hidden file beside this one; FlushAsync makes that the file's content in one step,
    // so the file is never seen half-written. Closing without a flush drops what was written.
    foundation::Task<std::shared_ptr<IRandomAccessStream>> OpenAsync(FileAccessMode accessMode);

    // Encoded JPEG data of a small picture of a photo or video, or null when there is none.
    foundation::Task<std::shared_ptr<StorageItemThumbnail>>
    GetThumbnailAsync(ThumbnailMode mode, uint32_t requestedSize, ThumbnailOptions options);

private:
    std::shared_ptr<const FolderHandle> _folder;
    std::string _name;
    std::string _path;
};

} // namespace vek::storage
