// The file behind a package address ("ms-appx:///Assets/x.png"), for the renderer's icon loading.
#pragma once

#include <filesystem>
#include <string>

namespace vek::shell {

// Empty for an address that names no package file (another scheme, a path that climbs out).
std::filesystem::path PackageFile(const std::string& absoluteUri);

} // namespace vek::shell
