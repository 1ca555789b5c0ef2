/*
 * Gives new files names that do not clash with existing ones. ReserveUnique picks a free name and
 * records it in a process-wide set, creating nothing on disk; CommitPending later syncs the
 * finished temporary file and renames it to that name, or to another variant if the name was taken
 * meanwhile. The reservation ends on commit, in ForgetPending, when CheckPending finds the file on
 * disk, or in the destructor. An entry's mutex is taken before the set's, and the set never calls
 * back into entries.
 */
#include "platform/storage/FileEntry.h"

#include "platform/foundation/PlatformError.h"
#include "platform/storage/StorageNames.h"
#include "platform/storage/SystemError.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <tuple>

namespace vek::storage {

using foundation::ErrorKind;
using foundation::Throw;

namespace {
constexpr int MaxUniqueVariants = 10000;

// The names that pending files of this process hold, by folder (device and inode).
class PendingNames {
public:
    static PendingNames& Instance() {
        static PendingNames names;
        return names;
    }
    // False when the name is already held; the insert both tests and takes it under one lock, so
    // two threads cannot get the same name.
    bool Reserve(const FolderHandle& folder, const std::string& name) {
        auto key = Key(folder, name);
        std::lock_guard lock(_mutex);
        return _names.insert(std::move(key)).second;
    }
    void Release(const FolderHandle& folder, const std::string& name) {
        auto key = Key(folder, name);
        std::lock_guard lock(_mutex);
        _names.erase(key);
    }
    bool Holds(const FolderHandle& folder, const std::string& name) {
        auto key = Key(folder, name);
        std::lock_guard lock(_mutex);
        return _names.count(key) != 0;
    }

private:
    using KeyType = std::tuple<dev_t, ino_t, std::string>;
    // Device and inode identify the folder itself, so two handles opened through different paths
    // share their reservations.
    static KeyType Key(const FolderHandle& folder, const std::string& name) {
        struct stat st {};
        if (fstat(folder.Fd(), &st) != 0) {
            ThrowSystemError(errno, "cannot read the state of the folder");
        }
        return {st.st_dev, st.st_ino, name};
    }
    std::mutex _mutex;
    std::set<KeyType> _names;
};

std::string JoinPath(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// Reserves the first free variant of `base`; the name is taken on the disk by nobody then.
std::string ReserveFreeVariant(const FolderHandle& folder, const std::string& base, int first) {
    for (int n = first; n <= MaxUniqueVariants; ++n) {
        // With first 1 the plain base is tried, then variants from 2; with first 3 the base and
        // variant 2 are left out.
        std::string name = n == 1 ? base : UniqueNameVariant(base, n, MaxNewFileNameBytes);
        if (!IsNameFree(folder, name) || !PendingNames::Instance().Reserve(folder, name)) {
            continue;
        }
        // A pending file of another thread may have been committed between the look and the
        // reservation.
        struct stat st {};
        if (fstatat(folder.Fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            PendingNames::Instance().Release(folder, name);
            continue;
        }
        return name;
    }
    Throw(ErrorKind::General, "no free variant of the file name \"" + base + "\"");
}
} // namespace

bool IsNameFree(const FolderHandle& folder, const std::string& name) {
    struct stat st {};
    // Not following links makes a dangling symbolic link count as taken.
    if (fstatat(folder.Fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        return false;
    }
    // Only ENOENT proves the name absent; another failure throws rather than passing for a free
    // name.
    if (errno != ENOENT) {
        ThrowSystemError(errno, "cannot look for \"" + name + "\"");
    }
    return !PendingNames::Instance().Holds(folder, name);
}

int MoveWithoutReplacing(int dirFd, const std::string& from, const std::string& to) noexcept {
    if (renameat2(dirFd, from.c_str(), dirFd, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // These codes say the rename flag is unsupported; others, EEXIST among them, are the real
    // answer and end the attempt.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        return errno;
    }
    // A file system without the no-replace rename: a hard link cannot replace either.
    if (linkat(dirFd, from.c_str(), dirFd, to.c_str(), 0) == 0) {
        unlinkat(dirFd, from.c_str(), 0);
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) {
        return errno;
    }
    // Neither (FAT): look, then rename; only a racing writer of another process could lose.
    struct stat st {};
    if (fstatat(dirFd, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        return EEXIST;
    }
    return renameat(dirFd, from.c_str(), dirFd, to.c_str()) == 0 ? 0 : errno;
}

FileEntry::FileEntry(std::shared_ptr<const FolderHandle> folder, std::string name)
    : _folder(std::move(folder)), _name(std::move(name)) {}

std::shared_ptr<FileEntry> FileEntry::ReserveUnique(std::shared_ptr<const FolderHandle> folder,
                                                    const std::string& desiredName) {
    // Nothing is created yet, so a folder that cannot take the file must say so now.
    if (faccessat(folder->Fd(), ".", W_OK | X_OK, AT_EACCESS) != 0) {
        ThrowSystemError(errno, "cannot create the file \"" + desiredName + "\"");
    }
    std::string base = FitNewFileName(desiredName);
    std::string name = ReserveFreeVariant(*folder, base, 1);
    auto entry = std::make_shared<FileEntry>(std::move(folder), std::move(name));
    entry->_pending = true;
    // Keeps the fitted base, not the chosen variant, so a later clash does not build a variant of
    // a variant.
    entry->_desiredName = std::move(base);
    return entry;
}

FileEntry::~FileEntry() {
    if (_pending) {
        // Release reads the folder's state and can throw, which a destructor must not let out.
        try {
            PendingNames::Instance().Release(*_folder, _name);
        } catch (...) {
        }
    }
}

std::string FileEntry::Name() const {
    std::lock_guard lock(_mutex);
    return _name;
}

std::string FileEntry::Path() const {
    std::lock_guard lock(_mutex);
    return JoinPath(_folder->Path(), _name);
}

bool FileEntry::IsPending() const {
    std::lock_guard lock(_mutex);
    return _pending;
}

// Ends the reservation once something exists under the name, whoever made it; an entry that is not
// pending returns false without looking at the disk.
bool FileEntry::CheckPending() {
    std::lock_guard lock(_mutex);
    struct stat st {};
    if (_pending && fstatat(_folder->Fd(), _name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        _pending = false;
        PendingNames::Instance().Release(*_folder, _name);
    }
    return _pending;
}

void FileEntry::ForgetPending() {
    std::lock_guard lock(_mutex);
    if (_pending) {
        _pending = false;
        PendingNames::Instance().Release(*_folder, _name);
    }
}

// temporaryName is updated after each successful rename, so after a throw the caller knows where
// the content is; empty means it already has its final name.
void FileEntry::CommitPending(int fd, std::string& temporaryName) {
    std::lock_guard lock(_mutex);
    const int dirFd = _folder->Fd();
    // Content reaches the disk before any rename, or a crash could leave the final name on
    // incomplete data.
    if (fsync(fd) != 0) {
        ThrowSystemError(errno, "cannot write \"" + _name + "\" to the disk");
    }
    std::string complete = CompleteNameFor(temporaryName);
    if (int error = MoveWithoutReplacing(dirFd, temporaryName, complete); error != 0) {
        ThrowSystemError(error, "cannot mark the content of \"" + _name + "\" complete");
    }
    temporaryName = complete;
    // n is the first variant to try after a clash: the first clash searches from 2, passing over
    // the base, the second from 3.
    for (int n = 2;; ++n) {
        int error = MoveWithoutReplacing(dirFd, complete, _name);
        if (error == 0) {
            break;
        }
        if (error != EEXIST || n > MaxUniqueVariants) {
            ThrowSystemError(error, "cannot put the content in place of \"" + _name + "\"");
        }
        // Someone else made a file of that name meanwhile: it is kept, ours takes a variant.
        PendingNames::Instance().Release(*_folder, _name);
        // Cleared while no name is held: if ReserveFreeVariant throws, the destructor must not
        // release a name that another entry may have taken since.
        _pending = false;
        _name = ReserveFreeVariant(*_folder, _desiredName, n);
        _pending = true;
    }
    temporaryName.clear();
    if (_pending) {
        _pending = false;
        PendingNames::Instance().Release(*_folder, _name);
    }
    // The new name must be on the disk too, or a crash could lose the entry.
    if (fsync(dirFd) != 0) {
        ThrowSystemError(errno, "cannot write the folder of \"" + _name + "\" to the disk");
    }
}

} // namespace vek::storage
