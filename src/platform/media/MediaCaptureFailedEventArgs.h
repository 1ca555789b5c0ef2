// What a capture failure reports: the device's error code and its message.
#pragma once

#include <cstdint>
#include <string>

namespace vek::media {

class MediaCaptureFailedEventArgs {
public:
    MediaCaptureFailedEventArgs(uint32_t code, std::string message)
        : _code(code), _message(std::move(message)) {}
    const std::string& Message() const { return _message; }
    uint32_t Code() const { return _code; }

private:
    uint32_t _code;
    std::string _message;
};

} // namespace vek::media
