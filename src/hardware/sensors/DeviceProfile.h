// The kind of device the simulated hardware stands for, and what each kind has on board.
#pragma once

#include <optional>
#include <string_view>

namespace vek::hardware {

enum class DeviceProfile { Phone = 0, Desktop = 1 };

// Raw display orientations, numbered as the platform numbers its display orientation flags.
enum class ScreenOrientation {
    None = 0,
    Landscape = 1,
    Portrait = 2,
    LandscapeFlipped = 4,
    PortraitFlipped = 8
};

// Raw readings of the orientation sensor, numbered as the platform numbers them.
enum class SensorOrientation {
    NotRotated = 0,
    Rotated90 = 1,
    Rotated180 = 2,
    Rotated270 = 3,
    Faceup = 4,
    Facedown = 5,
};

// Raw audio levels the system grants the application, numbered as the platform numbers them.
enum class AudioLevel { Muted = 0, Low = 1, Full = 2 };

struct DeviceTraits {
    ScreenOrientation NativeOrientation = ScreenOrientation::Landscape;
    bool HasOrientationSensor = false;
    bool HasStatusBar = false;
    bool HasCameraKey = false;
    double ScaleFactor = 1.0;
};

// phone: native portrait, orientation sensor, status bar, hardware camera key.
// desktop: native landscape, none of those.
DeviceTraits TraitsOf(DeviceProfile profile) noexcept;

// "phone" or "desktop"; nothing for any other text.
std::optional<DeviceProfile> ParseDeviceProfile(std::string_view text) noexcept;
const char* ToString(DeviceProfile profile) noexcept;

} // namespace vek::hardware
