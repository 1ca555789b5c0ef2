// A folder that refuses new files for real while the object lives.
#pragma once

#include <sys/fsuid.h>
#include <unistd.h>

#include <filesystem>

namespace vek::testsupport {

// Mode 0555 is enough for a user. Root passes over modes, so under root the home is handed to
// nobody and the calling thread's file-system identity becomes nobody's until the end (the page
// tests do all their file work on the test thread, through the inline executor).
class UnwritableFolder {
public:
    UnwritableFolder(const std::filesystem::path& home, const std::filesystem::path& folder)
        : _folder(folder) {
        std::filesystem::create_directories(folder);
        if (::geteuid() == 0) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
                (void)::lchown(entry.path().c_str(), kNobody, kNobody);
            }
            (void)::lchown(home.c_str(), kNobody, kNobody);
            ::setfsgid(kNobody);
            ::setfsuid(kNobody);
            _switched = true;
        }
        std::filesystem::permissions(folder, std::filesystem::perms(0555));
    }
    ~UnwritableFolder() {
        std::error_code ignored;
        std::filesystem::permissions(_folder, std::filesystem::perms(0755), ignored);
        if (_switched) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
    }
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

private:
    static constexpr uid_t kNobody = 65534;
    std::filesystem::path _folder;
    bool _switched = false;
};

} // namespace vek::testsupport
