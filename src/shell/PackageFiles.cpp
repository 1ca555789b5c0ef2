/*
 * Turns a standard exception from parsing or resolving the address into an empty path, so callers
 * test for emptiness.
 */
#include "shell/PackageFiles.h"

#include "platform/foundation/Uri.h"
#include "platform/ui/Package.h"

namespace vek::shell {

std::filesystem::path PackageFile(const std::string& absoluteUri) {
    try {
        return ui::Package::ResolvePath(foundation::Uri(absoluteUri));
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace vek::shell
