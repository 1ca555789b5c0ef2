// The kinds of device that device enumeration can list.
#pragma once

namespace vek::media {

enum class DeviceClass {
    All = 0,
    AudioCapture = 1,
    AudioRender = 2,
    PortableStorageDevice = 3,
    VideoCapture = 4
};

} // namespace vek::media
