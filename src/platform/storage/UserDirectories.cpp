/*
 * Finds a user's folders from the environment, the password database and the text of
 * user-dirs.dirs, and creates chains of folders. HomeDirectory is the base: fallback paths are
 * built on it, and without it UserDirectory gives nothing even if the settings file names an
 * absolute folder. UserDirectory finds that file through ConfigHome and lets ParseUserDirectory
 * tell a path, a disabled entry and no entry apart. Nothing is cached, so a changed environment or
 * file is seen by the next call.
 */
#include "platform/storage/UserDirectories.h"

#include "platform/storage/SystemError.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace vek::storage {

namespace {
std::string WithoutTrailingSlashes(std::string path) {
    // Stopping at one character keeps "/" as the root.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// "a//b/./c/" -> "a/b/c", so that "$HOME/" and "$HOME/." are seen as the home folder.
std::string Normalize(const std::string& path) {
    std::string out;
    std::stringstream in(path);
    std::string part;
    // Each kept part gets a leading slash, so the result is absolute whatever came in. Parts named
    // ".." stay as they are: "/a/../b/" gives "/a/../b".
    while (std::getline(in, part, '/')) {
        if (part.empty() || part == ".") {
            continue;
        }
        out += "/" + part;
    }
    return out.empty() ? "/" : out;
}

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<std::string> ConfigHome() {
    const char* configured = std::getenv("XDG_CONFIG_HOME");
    // A relative value is treated as if the variable were unset.
    if (configured != nullptr && configured[0] == '/') {
        return WithoutTrailingSlashes(configured);
    }
    std::optional<std::string> home = HomeDirectory();
    if (!home) {
        return std::nullopt;
    }
    return *home + "/.config";
}
} // namespace

std::optional<std::string> HomeDirectory() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return WithoutTrailingSlashes(home);
    }
    // The strings in `entry` point into this buffer, so pw_dir is copied out before it goes away.
    // A record that does not fit gives an error and ends in nullopt.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* result = nullptr;
    // A return of 0 with a null result means that the user has no record, so both are tested.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr &&
        result->pw_dir != nullptr && result->pw_dir[0] == '/') {
        return WithoutTrailingSlashes(result->pw_dir);
    }
    return std::nullopt;
}

UserDirectorySetting ParseUserDirectory(std::string_view fileText, std::string_view key,
                                        const std::string& home) {
    UserDirectorySetting setting;
    size_t lineStart = 0;
    // The bound includes the size, so text ending in a newline gives one last empty line, which is
    // skipped; lineStart then passes the size and the loop ends.
    while (lineStart <= fileText.size()) {
        size_t lineEnd = fileText.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) {
            lineEnd = fileText.size();
        }
        std::string_view line = fileText.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;

        size_t i = line.find_first_not_of(" \t");
        if (i == std::string_view::npos || line[i] == '#') {
            continue;
        }
        line.remove_prefix(i);
        if (line.substr(0, key.size()) != key) {
            continue;
        }
        line.remove_prefix(key.size());
        i = line.find_first_not_of(" \t");
        // Requiring '=' after the key also rejects longer names that start with it: XDG_MUSIC_DIR
        // does not match a line for XDG_MUSIC_DIR2.
        if (i == std::string_view::npos || line[i] != '=') {
            continue;
        }
        line.remove_prefix(i + 1);
        i = line.find_first_not_of(" \t");
        if (i == std::string_view::npos || line[i] != '"') {
            continue;
        }
        line.remove_prefix(i + 1);
        // The quoted value with its escapes undone; an unterminated quote makes the line invalid.
        std::string value;
        bool closed = false;
        for (size_t k = 0; k < line.size(); ++k) {
            // The character after a backslash is taken literally, so an escaped quote does not end
            // the value.
            if (line[k] == '\\' && k + 1 < line.size()) {
                value += line[++k];
            } else if (line[k] == '"') {
                closed = true;
                break;
            } else {
                value += line[k];
            }
        }
        if (!closed) {
            continue;
        }
        std::string path;
        if (value == "$HOME" || value.rfind("$HOME/", 0) == 0) {
            // The 5 skips "$HOME": with home "/home/u", "$HOME/Music" becomes "/home/u/Music". A
            // name such as "$HOMER" fails the test above.
            path = home + value.substr(5);
        } else if (!value.empty() && value.front() == '/') {
            path = value;
        } else {
            continue; // not a form the file may hold
        }
        // As with the desktop's own tools, the last valid line for a key wins.
        path = Normalize(path);
        if (path == Normalize(home)) {
            setting.Kind = UserDirectorySetting::State::Disabled;
            // An earlier line for the same key may have stored a path.
            setting.Value.clear();
        } else {
            setting.Kind = UserDirectorySetting::State::Path;
            setting.Value = path;
        }
    }
    return setting;
}

std::optional<std::string> UserDirectory(std::string_view key, std::string_view fallback) {
    std::optional<std::string> home = HomeDirectory();
    if (!home) {
        return std::nullopt;
    }
    // Starts as Unset, so a missing or unreadable settings file leads to the fallback below.
    UserDirectorySetting setting;
    if (std::optional<std::string> config = ConfigHome()) {
        if (std::optional<std::string> text = ReadFile(*config + "/user-dirs.dirs")) {
            setting = ParseUserDirectory(*text, key, *home);
        }
    }
    switch (setting.Kind) {
    case UserDirectorySetting::State::Disabled:
        return std::nullopt;
    case UserDirectorySetting::State::Path:
        return setting.Value;
    case UserDirectorySetting::State::Unset:
        break;
    }
    return *home + "/" + std::string(fallback);
}

std::optional<std::string> DataHome() {
    const char* configured = std::getenv("XDG_DATA_HOME");
    if (configured != nullptr && configured[0] == '/') {
        return WithoutTrailingSlashes(configured);
    }
    std::optional<std::string> home = HomeDirectory();
    if (!home) {
        return std::nullopt;
    }
    return *home + "/.local/share";
}

void CreateDirectories(const std::string& path, unsigned mode) {
    std::string current;
    std::string normalized = Normalize(path);
    // Starts behind the leading slash, so "/a/b" creates "/a" and then "/a/b". For "/" the loop
    // runs once, on the root itself.
    size_t pos = 1;
    while (pos <= normalized.size()) {
        size_t next = normalized.find('/', pos);
        if (next == std::string::npos) {
            next = normalized.size();
        }
        current = normalized.substr(0, next);
        pos = next + 1;
        // An existing folder is no failure, which also covers another process creating it at the
        // same moment.
        if (mkdir(current.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
            ThrowSystemError(errno, "cannot create the folder \"" + current + "\"");
        }
    }
    struct stat st {};
    // mkdir reports EEXIST for a plain file too, so the final path is checked here; stat follows
    // links, so a link to a folder is accepted.
    if (stat(normalized.c_str(), &st) != 0) {
        ThrowSystemError(errno, "cannot open the folder \"" + normalized + "\"");
    }
    if (!S_ISDIR(st.st_mode)) {
        ThrowSystemError(ENOTDIR, "\"" + normalized + "\" is not a folder");
    }
}

} // namespace vek::storage
