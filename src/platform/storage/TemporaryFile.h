// The hidden file a write goes to until it is committed over its target. The writer holds an
// exclusive lock on it for as long as it lives, so a cleanup (of this or another process) only
// ever removes the files whose writer is gone.
#pragma once

#include "platform/storage/UniqueFd.h"

#include <string>
#include <string_view>

namespace vek::storage {

struct TemporaryFile {
    UniqueFd Fd; // open for reading and writing, locked
    std::string Name;
};

// The entry `name` in the folder `dirFd` is the very file open as `fd` (still linked).
bool SameEntry(int dirFd, const std::string& name, int fd);

// Creates a new, empty, locked temporary file for `target` in the folder `dirFd`.
TemporaryFile CreateTemporaryFile(int dirFd, std::string_view target);

// Deals with the hidden files of ours in the folder that no living writer holds: a complete write
// (its writer was killed between marking it complete and naming it) is put under its name, or
// the next free variant of it, so nothing saved is lost; an unfinished one is removed.
void RecoverLeftoverFiles(int dirFd) noexcept;

} // namespace vek::storage
