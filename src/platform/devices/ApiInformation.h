// Which optional platform types this device offers (status bar, hardware buttons).
#pragma once

#include <string_view>

namespace vek::devices {

class ApiInformation {
public:
    ApiInformation() = delete;

    // True for "Windows.UI.ViewManagement.StatusBar" and "Windows.Phone.UI.Input.HardwareButtons"
    // on a device that has them; false for every other name.
    static bool IsTypePresent(std::string_view typeName);
};

} // namespace vek::devices
