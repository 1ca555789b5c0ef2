/*
 * Turns package and file URIs into file system paths. ResolvePath decodes the URI's path and, for
 * a package address, appends it to the folder InstalledLocation picks from SearchedLocations. A
 * folder given to SetInstalledLocation replaces the search; it is the one piece of shared state,
 * guarded by a mutex.
 */
#include "platform/ui/Package.h"

#include "platform/foundation/PlatformError.h"

#include <mutex>
#include <optional>
#include <system_error>

namespace vek::ui {

namespace {
std::mutex locationMutex;
std::optional<std::filesystem::path>& Location() {
    static std::optional<std::filesystem::path> location;
    return location;
}

std::filesystem::path ExecutableFolder() {
    std::error_code error;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // If the link to the running binary cannot be read, the current directory stands in for its
    // folder.
    return error ? std::filesystem::current_path() : exe.parent_path();
}

// "a%20b" becomes "a b"; a "%" with fewer than two characters after it, or with non-digits as in
// "%zz", is copied unchanged.
std::string PercentDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            auto hex = text.substr(i + 1, 2);
            char* end = nullptr;
            long value = std::strtol(hex.c_str(), &end, 16);
            if (end == hex.c_str() + 2) {
                out.push_back(static_cast<char>(value));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}
} // namespace

void Package::SetInstalledLocation(std::filesystem::path folder) {
    std::lock_guard lock(locationMutex);
    Location() = std::move(folder);
}

std::vector<std::filesystem::path> Package::SearchedLocations() {
    {
        std::lock_guard lock(locationMutex);
        if (Location()) {
            return {*Location()};
        }
    }
    auto exe = ExecutableFolder();
    return {exe / "package", (exe / ".." / "share" / "vek-camera").lexically_normal()};
}

std::filesystem::path Package::InstalledLocation() {
    auto searched = SearchedLocations();
    std::error_code error;
    // A folder that was set is returned without checking that it exists. The error_code overload
    // makes a failed lookup count as "not a directory" instead of throwing.
    if (searched.size() > 1 && std::filesystem::is_directory(searched.front(), error)) {
        return searched.front();
    }
    return searched.back();
}

std::filesystem::path Package::ResolvePath(const foundation::Uri& uri) {
    std::string path = PercentDecode(uri.Path());
    if (uri.SchemeName() == "file") {
        return std::filesystem::path(path);
    }
    if (uri.SchemeName() != "ms-appx") {
        foundation::Throw(foundation::ErrorKind::InvalidArgument,
                          "not a package address: " + uri.AbsoluteUri());
    }
    // The leading slash must go, since appending an absolute path would replace the package
    // folder. Normalising leaves ".." in front only when the path climbs out: "a/../b" becomes
    // "b", but "a/../../b" becomes "../b".
    std::filesystem::path relative = std::filesystem::path(path).relative_path().lexically_normal();
    if (!relative.empty() && *relative.begin() == "..") {
        foundation::Throw(foundation::ErrorKind::InvalidArgument,
                          "the address leaves the package folder: " + uri.AbsoluteUri());
    }
    return InstalledLocation() / relative;
}

} // namespace vek::ui
