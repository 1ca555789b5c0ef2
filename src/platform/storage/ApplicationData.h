// The application's own data: its local folder, which is always there.
#pragma once

#include "platform/storage/StorageFolder.h"

#include <memory>
#include <mutex>

namespace vek::storage {

class ApplicationData {
public:
    static std::shared_ptr<ApplicationData> Current();

    // $XDG_DATA_HOME/vek-camera (default ~/.local/share/vek-camera), created when missing.
    // Blocking, but only a few system calls. Throws when it cannot be made.
    std::shared_ptr<StorageFolder> LocalFolder();

private:
    std::mutex _mutex;
    std::shared_ptr<StorageFolder> _local;
};

} // namespace vek::storage
