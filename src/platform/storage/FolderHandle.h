// The open descriptor of a folder, shared by the folder and the files in it: every operation on
// them is made relative to it, so a name can never reach outside the folder.
#pragma once

#include "platform/storage/UniqueFd.h"

#include <string>

namespace vek::storage {

class FolderHandle {
public:
    FolderHandle(UniqueFd fd, std::string path) : _fd(std::move(fd)), _path(std::move(path)) {}

    int Fd() const noexcept { return _fd.Get(); }
    const std::string& Path() const noexcept { return _path; } // absolute

private:
    UniqueFd _fd;
    std::string _path;
};

} // namespace vek::storage
