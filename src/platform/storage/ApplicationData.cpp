/*
 * Finds or makes the application's data folder and keeps it open for reuse. LocalFolder works the
 * path out again on each call and hands back the held folder only while the path still leads to
 * it; otherwise it creates, opens and recovers the folder, then replaces the held one.
 */
#include "platform/storage/ApplicationData.h"

#include "platform/foundation/PlatformError.h"
#include "platform/storage/FolderHandle.h"
#include "platform/storage/SystemError.h"
#include "platform/storage/TemporaryFile.h"
#include "platform/storage/UserDirectories.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace vek::storage {

namespace {
constexpr const char* ApplicationFolderName = "vek-camera";
}

std::shared_ptr<ApplicationData> ApplicationData::Current() {
    static const auto current = std::make_shared<ApplicationData>();
    return current;
}

std::shared_ptr<StorageFolder> ApplicationData::LocalFolder() {
    std::optional<std::string> dataHome = DataHome();
    if (!dataHome) {
        foundation::Throw(foundation::ErrorKind::NotFound,
                          "the user has no home folder for the application's data");
    }
    std::string path = *dataHome + "/" + ApplicationFolderName;
    std::lock_guard lock(_mutex);
    // The environment decides the place; while it stays, and the folder is still there, the
    // open folder is reused.
    if (_local != nullptr && _local->Path() == path) {
        // A folder deleted and made again has the same path but another inode, so the held
        // descriptor is compared with what the path names now.
        struct stat byPath {};
        struct stat held {};
        if (stat(path.c_str(), &byPath) == 0 && fstat(_local->Handle()->Fd(), &held) == 0 &&
            byPath.st_dev == held.st_dev && byPath.st_ino == held.st_ino) {
            return _local;
        }
    }
    CreateDirectories(path, 0700); // the data home is private to the user
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) {
        ThrowSystemError(errno, "cannot open the folder \"" + path + "\"");
    }
    RecoverLeftoverFiles(fd.Get());
    // Set last, so a throw above leaves the earlier value; callers keep their old folder through
    // the shared pointer.
    _local = std::make_shared<StorageFolder>(std::make_shared<const FolderHandle>(std::move(fd), path));
    return _local;
}

} // namespace vek::storage
