// Opens things outside the application: a folder in the desktop's file manager.
#pragma once

#include "platform/foundation/Task.h"
#include "platform/storage/StorageFolder.h"

#include <memory>

namespace vek::storage {

class Launcher {
public:
    // Whether the file manager was started for the folder; false for a null folder.
    static foundation::Task<bool> LaunchFolderAsync(std::shared_ptr<StorageFolder> folder);
};

} // namespace vek::storage
