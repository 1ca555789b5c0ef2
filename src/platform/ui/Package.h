// Where the package files are ("ms-appx:///X" names X in that folder).
#pragma once

#include "platform/foundation/Uri.h"

#include <filesystem>
#include <vector>

namespace vek::ui {

class Package {
public:
    // Set by the host or tests; otherwise <folder of the executable>/package if it exists, else
    // <folder of the executable>/../share/vek-camera.
    static void SetInstalledLocation(std::filesystem::path folder);
    static std::filesystem::path InstalledLocation();
    // The folders InstalledLocation looks at, in order (one when it was set).
    static std::vector<std::filesystem::path> SearchedLocations();
    // The file an "ms-appx:///..." or "file:///..." URI names. Throws InvalidArgument for other
    // schemes and for paths that climb out of the package folder.
    static std::filesystem::path ResolvePath(const foundation::Uri& uri);
};

} // namespace vek::ui
