/*
 * Hands out one status bar object per device generation and turns its hide and show calls into log
 * entries and device state.
 */
#include "platform/devices/StatusBar.h"

#include "platform/devices/DeviceBridge.h"
#include "platform/foundation/PlatformError.h"

namespace vek::devices {

std::shared_ptr<StatusBar> StatusBar::GetForCurrentView() {
    // Checked on every call, so a reset to a desktop fails here even if a bar was handed out
    // earlier.
    if (!detail::Devices().Traits().HasStatusBar) {
        foundation::Throw(foundation::ErrorKind::NotSupported, "this device has no status bar");
    }
    static detail::ViewSingleton<StatusBar> view;
    return view.Get([] { return std::make_shared<StatusBar>(Token{}); });
}

foundation::Task<void> StatusBar::HideAsync() {
    detail::Devices().Log("StatusBar.HideAsync");
    detail::Devices().SetStatusBarVisible(false);
    // Makes the function a coroutine; nothing is awaited.
    co_return;
}

foundation::Task<void> StatusBar::ShowAsync() {
    detail::Devices().Log("StatusBar.ShowAsync");
    detail::Devices().SetStatusBarVisible(true);
    co_return;
}

} // namespace vek::devices
