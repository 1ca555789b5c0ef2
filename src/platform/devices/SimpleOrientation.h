// The device's orientation as the simple orientation sensor reports it.
#pragma once

namespace vek::devices {

enum class SimpleOrientation {
    NotRotated = 0,
    Rotated90DegreesCounterclockwise = 1,
    Rotated180DegreesCounterclockwise = 2,
    Rotated270DegreesCounterclockwise = 3,
    Faceup = 4,
    Facedown = 5,
};

} // namespace vek::devices
