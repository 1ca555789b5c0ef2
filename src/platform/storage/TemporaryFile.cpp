/*
 * Creates locked temporary files beside a target and later sorts out the ones left behind.
 * Creation and recovery meet through flock: a creator keeps the exclusive lock with the descriptor
 * it returns, and recovery takes only files whose lock it can get at once. A name can be unlinked
 * or reused between opening and locking, so both compare the name with the open descriptor once
 * they hold the lock. Recovery then removes the file or moves it to a free name.
 */
#include "platform/storage/TemporaryFile.h"

#include "platform/storage/FileEntry.h"
#include "platform/storage/StorageNames.h"
#include "platform/storage/SystemError.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <vector>

namespace vek::storage {

bool SameEntry(int dirFd, const std::string& name, int fd) {
    struct stat byName {};
    struct stat byFd {};
    if (fstatat(dirFd, name.c_str(), &byName, AT_SYMLINK_NOFOLLOW) != 0 || fstat(fd, &byFd) != 0) {
        return false;
    }
    // Device and inode together identify a file; the link count rules out one that was unlinked
    // while its descriptor stayed open.
    return byFd.st_nlink > 0 && byName.st_dev == byFd.st_dev && byName.st_ino == byFd.st_ino;
}

namespace {

struct DirCloser {
    void operator()(DIR* dir) const noexcept { closedir(dir); }
};

// Puts the complete write `hidden` under `target`, or under the first free variant of it.
void FinishCompleteWrite(int dirFd, const std::string& hidden, const std::string& target) noexcept {
    try {
        // The folder handle takes over the descriptor it is given, so it gets a duplicate and the
        // caller's dirFd stays open.
        UniqueFd self(fcntl(dirFd, F_DUPFD_CLOEXEC, 0));
        if (!self) {
            return;
        }
        FolderHandle folder(std::move(self), "");
        for (int n = 1; n <= 10000; ++n) {
            std::string name = n == 1 ? target : UniqueNameVariant(target, n, MaxNewFileNameBytes);
            if (!IsNameFree(folder, name)) {
                continue;
            }
            // The name can be taken after the check above, so EEXIST goes on to the next variant
            // while another error ends the attempt.
            int error = MoveWithoutReplacing(dirFd, hidden, name);
            if (error == 0) {
                fsync(dirFd);
                return;
            }
            if (error != EEXIST) {
                return; // left for the next opening
            }
        }
    } catch (...) {
        // A folder that cannot be read now keeps the file for the next opening.
    }
}
} // namespace

TemporaryFile CreateTemporaryFile(int dirFd, std::string_view target) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = TemporaryNameFor(target);
        // O_EXCL fails on an existing name, even a link, so a success means the file is new;
        // EEXIST leads to another name.
        UniqueFd fd(openat(dirFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!fd) {
            if (errno == EEXIST) {
                continue;
            }
            ThrowSystemError(errno, "cannot create a temporary file beside \"" + std::string(target) + "\"");
        }
        if (flock(fd.Get(), LOCK_EX) != 0) {
            int error = errno;
            unlinkat(dirFd, name.c_str(), 0);
            ThrowSystemError(error, "cannot lock a temporary file");
        }
        // A cleanup may have taken the file between its creation and the lock: then start again.
        if (SameEntry(dirFd, name, fd.Get())) {
            return TemporaryFile{std::move(fd), std::move(name)};
        }
    }
    ThrowSystemError(EEXIST, "cannot find a free temporary name beside \"" + std::string(target) + "\"");
}

void RecoverLeftoverFiles(int dirFd) noexcept {
    UniqueFd listFd(openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listFd) {
        return;
    }
    std::unique_ptr<DIR, DirCloser> dir(fdopendir(listFd.Get()));
    if (!dir) {
        return;
    }
    listFd.Release(); // now owned by the DIR
    // Names are gathered before anything is changed, because removing and renaming entries during
    // readdir may make it skip or repeat some.
    std::vector<std::string> candidates;
    while (dirent* entry = readdir(dir.get())) {
        if (IsTemporaryName(entry->d_name) && (entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN)) {
            candidates.emplace_back(entry->d_name);
        }
    }
    for (const std::string& name : candidates) {
        // O_NONBLOCK keeps the open from waiting on a FIFO that carries a temporary name; fstat
        // then rejects it.
        UniqueFd fd(openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        if (!fd || fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
            continue;
        }
        // The lock belongs to the open file description, so this fails even when the writer is in
        // the same process.
        if (flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
            continue; // a writer is still at work
        }
        if (!SameEntry(dirFd, name, fd.Get())) {
            continue;
        }
        std::string target = TargetOfComplete(name);
        if (target.empty()) {
            unlinkat(dirFd, name.c_str(), 0);
            continue;
        }
        FinishCompleteWrite(dirFd, name, target);
    }
}

} // namespace vek::storage
