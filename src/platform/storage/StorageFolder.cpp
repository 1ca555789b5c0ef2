/*
 * Opens folders, and creates or opens the files and subfolders inside them relative to a held
 * directory descriptor, so the work stays with the same folder even if its path is renamed.
 * Methods that take a name check it before any task is queued and return a failed task for a bad
 * one; the file system work then runs on the executor. Those tasks capture the shared handle, so
 * they do not depend on the StorageFolder object staying alive. Leftover files are recovered each
 * time a folder is opened, before its handle is passed on.
 */
#include "platform/storage/StorageFolder.h"

#include "platform/foundation/Executor.h"
#include "platform/foundation/PlatformError.h"
#include "platform/storage/FailedTask.h"
#include "platform/storage/FileEntry.h"
#include "platform/storage/FolderHandle.h"
#include "platform/storage/StorageNames.h"
#include "platform/storage/SystemError.h"
#include "platform/storage/TemporaryFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vek::storage {

using foundation::ErrorKind;
using foundation::RunOnExecutorAsync;
using foundation::Task;
using foundation::Throw;

namespace {
// The plain name counts as the first attempt, so the last one tried is "NAME (10000)".
constexpr int MaxUniqueVariants = 10000;

// The root already ends in a slash: "/" and "a" give "/a", not "//a".
std::string JoinPath(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// "/home/pics" gives "pics"; the root "/" gives an empty name.
std::string LastComponent(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Opens a subfolder by its plain name; a link in its place is refused, not followed.
std::shared_ptr<const FolderHandle> OpenChild(const FolderHandle& parent, const std::string& name) {
    UniqueFd fd(openat(parent.Fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) {
        // With O_DIRECTORY and O_NOFOLLOW together, a link and a plain file both end in ENOTDIR.
        // The second look at the entry only picks the fitting error; if the entry has vanished by
        // then, the InvalidArgument below is thrown.
        if (errno == ENOTDIR) {
            struct stat st {};
            if (fstatat(parent.Fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
                Throw(ErrorKind::AccessDenied, "\"" + name + "\" is a link; links are not followed");
            }
            Throw(ErrorKind::InvalidArgument, "\"" + name + "\" exists and is not a folder");
        }
        ThrowSystemError(errno, "cannot open the folder \"" + name + "\"");
    }
    RecoverLeftoverFiles(fd.Get());
    return std::make_shared<const FolderHandle>(std::move(fd), JoinPath(parent.Path(), name));
}

std::shared_ptr<const FolderHandle> CreateFolder(const std::shared_ptr<const FolderHandle>& parent,
                                                 const std::string& desiredName,
                                                 CreationCollisionOption option) {
    switch (option) {
    case CreationCollisionOption::OpenIfExists:
        // Creating first and tolerating EEXIST leaves no gap between a check and the creation.
        // EEXIST only says that the name is taken, perhaps by a file or a link, and OpenChild
        // turns those away. The process umask narrows the mode 0777.
        if (mkdirat(parent->Fd(), desiredName.c_str(), 0777) != 0 && errno != EEXIST) {
            ThrowSystemError(errno, "cannot create the folder \"" + desiredName + "\"");
        }
        return OpenChild(*parent, desiredName);
    case CreationCollisionOption::FailIfExists:
        if (mkdirat(parent->Fd(), desiredName.c_str(), 0777) != 0) {
            ThrowSystemError(errno, "cannot create the folder \"" + desiredName + "\"");
        }
        return OpenChild(*parent, desiredName);
    case CreationCollisionOption::GenerateUniqueName:
        // mkdirat itself tests whether a name is free, so two processes cannot both win the same
        // one. With "Trip" and "Trip (2)" taken, the third round makes "Trip (3)". An error other
        // than EEXIST ends the search, since it does not mean that the name is taken.
        for (int n = 1; n <= MaxUniqueVariants; ++n) {
            std::string name = n == 1 ? desiredName : UniqueNameVariant(desiredName, n);
            if (mkdirat(parent->Fd(), name.c_str(), 0777) == 0) {
                return OpenChild(*parent, name);
            }
            if (errno != EEXIST) {
                ThrowSystemError(errno, "cannot create the folder \"" + name + "\"");
            }
        }
        Throw(ErrorKind::General, "no free variant of the folder name \"" + desiredName + "\"");
    case CreationCollisionOption::ReplaceExisting:
        Throw(ErrorKind::NotSupported, "replacing a folder would delete its content");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    Throw(ErrorKind::InvalidArgument, "unknown collision option");
}

std::shared_ptr<StorageFile> CreateFile(const std::shared_ptr<const FolderHandle>& folder,
                                        const std::string& desiredName, CreationCollisionOption option) {
    // O_CREAT with O_EXCL makes the check and the creation one step, and fails on a taken name
    // even when a link holds it.
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    switch (option) {
    case CreationCollisionOption::GenerateUniqueName:
        // The name is only reserved: the file shows once its content is committed.
        return std::make_shared<StorageFile>(FileEntry::ReserveUnique(folder, desiredName));
    case CreationCollisionOption::FailIfExists: {
        // The descriptor serves only to create the empty file and is closed on return; the
        // StorageFile is built from the folder and the name.
        UniqueFd fd(openat(folder->Fd(), desiredName.c_str(), flags, 0666));
        if (!fd) {
            ThrowSystemError(errno, "cannot create the file \"" + desiredName + "\"");
        }
        return std::make_shared<StorageFile>(folder, desiredName);
    }
    case CreationCollisionOption::OpenIfExists: {
        UniqueFd fd(openat(folder->Fd(), desiredName.c_str(), flags, 0666));
        // EEXIST is the expected result for an existing file, whose content stays untouched
        // because nothing is truncated. The check below then covers the new and the existing file
        // alike.
        if (!fd && errno != EEXIST) {
            ThrowSystemError(errno, "cannot create the file \"" + desiredName + "\"");
        }
        struct stat st {};
        // The entry itself is examined, so a link is rejected even when it leads to a regular
        // file.
        if (fstatat(folder->Fd(), desiredName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ThrowSystemError(errno, "cannot open the file \"" + desiredName + "\"");
        }
        if (!S_ISREG(st.st_mode)) {
            Throw(ErrorKind::InvalidArgument, "\"" + desiredName + "\" exists and is not a regular file");
        }
        return std::make_shared<StorageFile>(folder, desiredName);
    }
    case CreationCollisionOption::ReplaceExisting: {
        // A new empty file takes the name in one step; the old content is never seen truncated.
        TemporaryFile fresh = CreateTemporaryFile(folder->Fd(), desiredName);
        // Both names are in the same folder, so the rename stays within one file system and
        // replaces the entry atomically. If a folder holds the name, the rename fails and the
        // temporary file is removed.
        if (renameat(folder->Fd(), fresh.Name.c_str(), folder->Fd(), desiredName.c_str()) != 0) {
            // Saved first because unlinkat can overwrite errno, and the caller needs the reason
            // the rename failed.
            int error = errno;
            unlinkat(folder->Fd(), fresh.Name.c_str(), 0);
            ThrowSystemError(error, "cannot replace the file \"" + desiredName + "\"");
        }
        // The rename changes the folder, not the file, so it is the folder that must be flushed
        // for the new entry to survive a crash.
        fsync(folder->Fd());
        return std::make_shared<StorageFile>(folder, desiredName);
    }
    }
    Throw(ErrorKind::InvalidArgument, "unknown collision option");
}
} // namespace

// The name is read through _handle because the parameter has been moved from by then. This relies
// on _handle being declared before _name, as members are initialised in declaration order.
StorageFolder::StorageFolder(std::shared_ptr<const FolderHandle> handle)
    : _handle(std::move(handle)), _name(LastComponent(_handle->Path())) {}

const std::string& StorageFolder::Path() const {
    return _handle->Path();
}

Task<std::shared_ptr<StorageFolder>> StorageFolder::GetFolderFromPathAsync(std::string path) {
    return RunOnExecutorAsync([path = std::move(path)]() mutable {
        if (path.empty() || path.front() != '/') {
            Throw(ErrorKind::InvalidArgument, "a folder path must be absolute: \"" + path + "\"");
        }
        // c_str() ends at the first NUL for the system call, so without this check a path could
        // open a shorter one than was given.
        if (path.find('\0') != std::string::npos) {
            Throw(ErrorKind::InvalidArgument, "a folder path must not hold a NUL character");
        }
        // "/pics//" becomes "/pics", so that LastComponent finds a name after the last slash. The
        // size test keeps the root "/" from becoming empty.
        while (path.size() > 1 && path.back() == '/') {
            path.pop_back();
        }
        // Without O_NOFOLLOW, a link as the last component is followed too, unlike in OpenChild.
        UniqueFd fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!fd) {
            ThrowSystemError(errno, "cannot open the folder \"" + path + "\"");
        }
        RecoverLeftoverFiles(fd.Get());
        return std::make_shared<StorageFolder>(std::make_shared<const FolderHandle>(std::move(fd), path));
    });
}

Task<std::shared_ptr<StorageFolder>> StorageFolder::CreateFolderAsync(std::string desiredName,
                                                                      CreationCollisionOption option) {
    // Catching here means that a bad name reaches the caller through the returned task, like the
    // failures that occur on the executor.
    try {
        ValidateName(desiredName);
    } catch (...) {
        return FailedTask<std::shared_ptr<StorageFolder>>(std::current_exception());
    }
    return RunOnExecutorAsync([parent = _handle, name = std::move(desiredName), option] {
        return std::make_shared<StorageFolder>(CreateFolder(parent, name, option));
    });
}

Task<std::shared_ptr<StorageFolder>> StorageFolder::GetFolderAsync(std::string name) {
    try {
        ValidateName(name);
    } catch (...) {
        return FailedTask<std::shared_ptr<StorageFolder>>(std::current_exception());
    }
    return RunOnExecutorAsync([parent = _handle, name = std::move(name)] {
        return std::make_shared<StorageFolder>(OpenChild(*parent, name));
    });
}

Task<std::shared_ptr<StorageFile>> StorageFolder::CreateFileAsync(std::string desiredName,
                                                                  CreationCollisionOption option) {
    try {
        ValidateName(desiredName);
    } catch (...) {
        return FailedTask<std::shared_ptr<StorageFile>>(std::current_exception());
    }
    return RunOnExecutorAsync([folder = _handle, name = std::move(desiredName), option] {
        return CreateFile(folder, name, option);
    });
}

Task<std::shared_ptr<StorageFile>> StorageFolder::GetFileAsync(std::string name) {
    try {
        ValidateName(name);
    } catch (...) {
        return FailedTask<std::shared_ptr<StorageFile>>(std::current_exception());
    }
    return RunOnExecutorAsync([folder = _handle, name = std::move(name)] {
        struct stat st {};
        if (fstatat(folder->Fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ThrowSystemError(errno, "cannot find the file \"" + name + "\"");
        }
        // A folder or link under this name counts as NotFound here, whereas CreateFile with
        // OpenIfExists reports InvalidArgument for it.
        if (!S_ISREG(st.st_mode)) {
            Throw(ErrorKind::NotFound, "\"" + name + "\" is not a regular file");
        }
        return std::make_shared<StorageFile>(folder, name);
    });
}

std::shared_ptr<StorageFileQueryResult>
StorageFolder::CreateFileQueryWithOptions(QueryOptions options) const {
    // No folder is read here; that happens when files are requested. The query shares the handle,
    // so it can outlive this object.
    return std::make_shared<StorageFileQueryResult>(_handle, std::move(options));
}

// Asks the system on each call, on the caller's thread, so the answer follows permission changes.
// Making an entry needs both write and search permission on the folder; if the check fails for
// whatever reason, ReadOnly is reported.
FileAttributes StorageFolder::Attributes() const {
    // The effective ids decide, as they decide every file the application makes here.
    if (faccessat(_handle->Fd(), ".", W_OK | X_OK, AT_EACCESS) != 0) {
        return FileAttributes::Directory | FileAttributes::ReadOnly;
    }
    return FileAttributes::Directory;
}

} // namespace vek::storage
