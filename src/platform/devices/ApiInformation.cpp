/*
 * Answers from the traits of the current device profile, read afresh on each call, so a reset to
 * another profile changes the answer.
 */
#include "platform/devices/ApiInformation.h"

#include "platform/devices/DeviceBridge.h"

namespace vek::devices {

bool ApiInformation::IsTypePresent(std::string_view typeName) {
    auto traits = detail::Devices().Traits();
    if (typeName == "Windows.UI.ViewManagement.StatusBar") {
        return traits.HasStatusBar;
    }
    if (typeName == "Windows.Phone.UI.Input.HardwareButtons") {
        return traits.HasCameraKey;
    }
    return false;
}

} // namespace vek::devices
