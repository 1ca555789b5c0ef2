// A user library (Pictures, Videos): the desktop's folder for files of that kind.
#pragma once

#include "platform/foundation/Task.h"
#include "platform/storage/StorageFolder.h"

#include <memory>

namespace vek::storage {

enum class KnownLibraryId {
    Music = 0,
    Pictures = 1,
    Videos = 2,
    Documents = 3,
};

class StorageLibrary {
public:
    explicit StorageLibrary(KnownLibraryId id, std::shared_ptr<StorageFolder> saveFolder)
        : _id(id), _saveFolder(std::move(saveFolder)) {}

    // Pictures and Videos come from the user's XDG directories (user-dirs.dirs; else ~/Pictures
    // and ~/Videos), created when missing.
    static foundation::Task<std::shared_ptr<StorageLibrary>> GetLibraryAsync(KnownLibraryId libraryId);

    KnownLibraryId Id() const { return _id; }
    // The folder for new files; null when the user's settings disable the directory (it points
    // at the home folder) or it cannot be created or written to.
    const std::shared_ptr<StorageFolder>& SaveFolder() const { return _saveFolder; }

private:
    KnownLibraryId _id;
    std::shared_ptr<StorageFolder> _saveFolder;
};

} // namespace vek::storage
