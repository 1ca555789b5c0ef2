// What a file or folder is and whether this user may change it, as flags.
#pragma once

#include <cstdint>

namespace vek::storage {

enum class FileAttributes : uint32_t {
    Normal = 0,
    ReadOnly = 1, // this user cannot change it (for a folder: cannot make or remove files in it)
    Directory = 16,
};

constexpr FileAttributes operator|(FileAttributes a, FileAttributes b) {
    return static_cast<FileAttributes>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool HasFlag(FileAttributes value, FileAttributes flag) {
    return (static_cast<uint32_t>(value) & static_cast<uint32_t>(flag)) == static_cast<uint32_t>(flag);
}

} // namespace vek::storage
