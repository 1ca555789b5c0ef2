/*
 * Maps each device profile to its built-in hardware and to its text name and back.
 */
#include "hardware/sensors/DeviceProfile.h"

namespace vek::hardware {

DeviceTraits TraitsOf(DeviceProfile profile) noexcept {
    switch (profile) {
    case DeviceProfile::Phone:
        return DeviceTraits{ScreenOrientation::Portrait, true, true, true, 2.0};
    case DeviceProfile::Desktop:
        break;
    }
    // Desktop breaks out to here, and so would a value outside the enumeration.
    return DeviceTraits{ScreenOrientation::Landscape, false, false, false, 1.0};
}

std::optional<DeviceProfile> ParseDeviceProfile(std::string_view text) noexcept {
    // The match is exact, so "Phone" with a capital yields nullopt.
    if (text == "phone") {
        return DeviceProfile::Phone;
    }
    if (text == "desktop") {
        return DeviceProfile::Desktop;
    }
    return std::nullopt;
}

const char* ToString(DeviceProfile profile) noexcept {
    return profile == DeviceProfile::Phone ? "phone" : "desktop";
}

} // namespace vek::hardware
