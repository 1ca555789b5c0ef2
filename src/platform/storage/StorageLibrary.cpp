/*
 * Maps a library id to the user's directory for it and opens that directory on the executor,
 * creating it if needed. An unknown id gives a failed task, but a directory that is disabled,
 * cannot be created or is not writable still gives a library, with a null save folder that callers
 * must check for.
 */
#include "platform/storage/StorageLibrary.h"

#include "platform/foundation/Executor.h"
#include "platform/foundation/PlatformError.h"
#include "platform/storage/FailedTask.h"
#include "platform/storage/FolderHandle.h"
#include "platform/storage/TemporaryFile.h"
#include "platform/storage/UserDirectories.h"

#include <fcntl.h>
#include <unistd.h>

#include <optional>

namespace vek::storage {

using foundation::ErrorKind;
using foundation::RunOnExecutorAsync;
using foundation::Task;

namespace {
// Both pointers refer to string literals, so a copy can be carried into a task without owning
// anything.
struct LibraryDirectory {
    const char* Key;
    const char* Fallback;
};

std::optional<LibraryDirectory> DirectoryOf(KnownLibraryId id) {
    switch (id) {
    case KnownLibraryId::Music:
        return LibraryDirectory{"XDG_MUSIC_DIR", "Music"};
    case KnownLibraryId::Pictures:
        return LibraryDirectory{"XDG_PICTURES_DIR", "Pictures"};
    case KnownLibraryId::Videos:
        return LibraryDirectory{"XDG_VIDEOS_DIR", "Videos"};
    case KnownLibraryId::Documents:
        return LibraryDirectory{"XDG_DOCUMENTS_DIR", "Documents"};
    }
    // Left for values that match no enumerator, such as an integer cast to the type.
    return std::nullopt;
}

std::shared_ptr<StorageFolder> OpenSaveFolder(const LibraryDirectory& directory) {
    std::optional<std::string> path = UserDirectory(directory.Key, directory.Fallback);
    if (!path) {
        return nullptr;
    }
    try {
        CreateDirectories(*path, 0755);
    } catch (const foundation::PlatformError&) {
        return nullptr; // not there and not creatable: the caller falls back to its own folder
    }
    UniqueFd fd(open(path->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The check goes through the opened descriptor, so it concerns the very folder that is
    // returned, even if the path is changed meanwhile. New files need both write and search
    // permission.
    if (!fd || faccessat(fd.Get(), ".", W_OK | X_OK, AT_EACCESS) != 0) {
        return nullptr;
    }
    RecoverLeftoverFiles(fd.Get());
    return std::make_shared<StorageFolder>(std::make_shared<const FolderHandle>(std::move(fd), *path));
}
} // namespace

Task<std::shared_ptr<StorageLibrary>> StorageLibrary::GetLibraryAsync(KnownLibraryId libraryId) {
    std::optional<LibraryDirectory> directory = DirectoryOf(libraryId);
    if (!directory) {
        return FailedTask<std::shared_ptr<StorageLibrary>>(std::make_exception_ptr(
            foundation::PlatformError(ErrorKind::InvalidArgument, "unknown library")));
    }
    return RunOnExecutorAsync([libraryId, directory = *directory] {
        return std::make_shared<StorageLibrary>(libraryId, OpenSaveFolder(directory));
    });
}

} // namespace vek::storage
