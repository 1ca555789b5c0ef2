// An owned file descriptor: closed when the owner goes away.
#pragma once

#include <unistd.h>

#include <utility>

namespace vek::storage {

// Holds one descriptor, or -1 for none, and closes it on destruction or replacement. Moving leaves
// -1 behind, so the source no longer closes it.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) noexcept : _fd(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : _fd(std::exchange(other._fd, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            Reset(std::exchange(other._fd, -1));
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { Reset(); }

    int Get() const noexcept { return _fd; }
    explicit operator bool() const noexcept { return _fd >= 0; }
    // Gives up ownership without closing; closing becomes the caller's task.
    int Release() noexcept { return std::exchange(_fd, -1); }
    // The old descriptor is closed first, so `fd` must not be the one already held.
    void Reset(int fd = -1) noexcept {
        if (_fd >= 0) {
            ::close(_fd);
        }
        _fd = fd;
    }

private:
    int _fd = -1;
};

} // namespace vek::storage
