// A file in a folder on the file system: what a capture is saved into and the gallery shows.
#pragma once

#include "platform/foundation/Task.h"
#include "platform/storage/RandomAccessStream.h"
#include "platform/storage/StorageItemThumbnail.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vek::storage {

class FileEntry;
class FolderHandle;

enum class FileAccessMode {
    Read = 0,
    ReadWrite = 1,
};

class StorageFile {
public:
    // Made by StorageFolder (creation, queries); `name` is a plain name inside `folder`.
    StorageFile(std::shared_ptr<const FolderHandle> folder, std::string name);
    explicit StorageFile(std::shared_ptr<FileEntry> entry);

    // A new file made under a generated unique name shows on the disk only once its content is
    // committed (see OpenAsync); should its name be taken by someone else meanwhile, it moves to
    // the next free variant, and these tell the name it has.
    std::string Name() const;
    std::string Path() const; // absolute
    // The folder the file is in, held open: writers open the file through it, never by path.
    const std::shared_ptr<const FolderHandle>& Folder() const;
    // The extension with its dot, as written in the name (".jpg"), or empty.
    std::string FileType() const;

    // Removes the file from its folder (a new file without content yet just gives its name up).
    foundation::Task<void> DeleteAsync();

    // A stream over the content, positioned at the start. A stream opened for ReadWrite writes
    // into a hidden file beside this one; FlushAsync makes that the file's content in one step,
    // so the file is never seen half-written or empty. Closing without a flush drops what was
    // written.
    foundation::Task<std::shared_ptr<IRandomAccessStream>> OpenAsync(FileAccessMode accessMode);

    // Encoded JPEG data of a small picture of a photo or video, or null when there is none.
    foundation::Task<std::shared_ptr<StorageItemThumbnail>>
    GetThumbnailAsync(ThumbnailMode mode, uint32_t requestedSize, ThumbnailOptions options);

    const std::shared_ptr<FileEntry>& Entry() const { return _entry; }

private:
    std::shared_ptr<FileEntry> _entry;
};

} // namespace vek::storage
