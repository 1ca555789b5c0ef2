// Where the Linux desktop keeps a user's files: the home folder, the XDG user directories
// (user-dirs.dirs) and the XDG data home.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vek::storage {

// $HOME, else the password database's home; nullopt when neither gives an absolute path.
std::optional<std::string> HomeDirectory();

// What user-dirs.dirs says about one directory.
struct UserDirectorySetting {
    enum class State { Unset, Disabled, Path } Kind = State::Unset;
    std::string Value; // absolute, when Kind is Path
};

// Reads `key` (for example "XDG_PICTURES_DIR") from the text of a user-dirs.dirs file. Values
// are "$HOME/..." or "/..." in double quotes with backslash escapes; one that names the home
// folder itself disables the directory; other forms are ignored.
UserDirectorySetting ParseUserDirectory(std::string_view fileText, std::string_view key,
                                        const std::string& home);

// The directory for `key` with `fallback` (relative to home, "Pictures") when unset; nullopt
// when disabled or when there is no home. Reads $XDG_CONFIG_HOME/user-dirs.dirs (default
// ~/.config/user-dirs.dirs).
std::optional<std::string> UserDirectory(std::string_view key, std::string_view fallback);

// $XDG_DATA_HOME when absolute, else ~/.local/share; nullopt without a home.
std::optional<std::string> DataHome();

// Creates `path` and its missing parents with `mode` (as mkdir -p). Throws on failure.
void CreateDirectories(const std::string& path, unsigned mode);

} // namespace vek::storage
