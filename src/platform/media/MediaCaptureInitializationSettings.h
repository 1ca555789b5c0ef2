// What a capture object is bound to when it is initialised.
#pragma once

#include <string>

namespace vek::media {

enum class MediaCaptureMemoryPreference { Auto = 0, Cpu = 1 };

class MediaCaptureInitializationSettings {
public:
    // Empty: the first camera listed.
    const std::string& VideoDeviceId() const { return _videoDeviceId; }
    void VideoDeviceId(std::string id) { _videoDeviceId = std::move(id); }

    MediaCaptureMemoryPreference MemoryPreference() const { return _memoryPreference; }
    void MemoryPreference(MediaCaptureMemoryPreference preference) { _memoryPreference = preference; }

private:
    std::string _videoDeviceId;
    MediaCaptureMemoryPreference _memoryPreference = MediaCaptureMemoryPreference::Auto;
};

} // namespace vek::media
