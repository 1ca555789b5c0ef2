// What a StorageFile names: a name in a held folder. A file made under a generated unique name is
// pending until its content is committed: the name is reserved in this process, but nothing lies
// on the disk under it yet, so a save that fails or is killed never leaves an empty file that
// poses as a capture.
#pragma once

#include "platform/storage/FolderHandle.h"

#include <memory>
#include <mutex>
#include <string>

namespace vek::storage {

class FileEntry {
public:
    // An entry for a file that exists (or is looked for) under `name`.
    FileEntry(std::shared_ptr<const FolderHandle> folder, std::string name);
    // Blocking: reserves the first free name of `desiredName`, "NAME (2).EXT", ... that no file
    // on the disk and no pending entry of this process holds; nothing is created on the disk.
    static std::shared_ptr<FileEntry> ReserveUnique(std::shared_ptr<const FolderHandle> folder,
                                                    const std::string& desiredName);
    ~FileEntry(); // gives up a reservation still held
    FileEntry(const FileEntry&) = delete;
    FileEntry& operator=(const FileEntry&) = delete;

    const std::shared_ptr<const FolderHandle>& Folder() const { return _folder; }
    std::string Name() const;
    std::string Path() const; // absolute
    bool IsPending() const;
    // Blocking: whether the file is still pending, once a file that a writer of its own (the
    // recorder writes its file in place) has made under the name is taken as the file.
    bool CheckPending();

    // Blocking. Commits the content of the locked temporary `temporaryName` (open as `fd`) as the
    // pending file: to the disk, marked complete (from then on a killed process loses nothing:
    // the folder's next opening finishes it), then put under the name without replacing any file
    // — a name taken meanwhile by someone else moves the file to the next free variant. The
    // entry is no longer pending afterwards. On failure `temporaryName` holds the hidden name
    // the content is left under (the caller discards it).
    void CommitPending(int fd, std::string& temporaryName);
    // A pending file that is deleted before it had content just gives its name up.
    void ForgetPending();

private:
    std::shared_ptr<const FolderHandle> _folder;
    mutable std::mutex _mutex;
    std::string _name;
    std::string _desiredName; // of a pending file: the name its variants are made from
    bool _pending = false;
};

// Blocking: moves `from` to `to` inside the folder `dirFd` unless `to` is taken (then EEXIST).
// Returns 0 or the errno. Uses the atomic no-replace rename, or a link where the file system has
// none.
int MoveWithoutReplacing(int dirFd, const std::string& from, const std::string& to) noexcept;

// Whether `name` is free in the folder: no entry of any kind on the disk and no pending file of
// this process. Throws when the folder cannot be read.
bool IsNameFree(const FolderHandle& folder, const std::string& name);

} // namespace vek::storage
