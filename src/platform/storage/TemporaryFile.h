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

// Creates a new, empty, locked temporary file for `target` in the folder `dirFd`.
TemporaryFile CreateTemporaryFile(int dirFd, std::string_view target);

// Removes the temporary files of ours in the folder that no living writer holds.
void RemoveLeftoverTemporaryFiles(int dirFd) noexcept;

} // namespace vek::storage
