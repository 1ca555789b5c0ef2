// The phone's status bar over the current view: hide it for a full-screen page, show it again.
#pragma once

#include "platform/foundation/Task.h"

#include <memory>

namespace vek::devices {

class StatusBar {
public:
    // The view's status bar; fails with NotSupported on a device that has none (ask
    // ApiInformation first).
    static std::shared_ptr<StatusBar> GetForCurrentView();

    foundation::Task<void> HideAsync();
    foundation::Task<void> ShowAsync();

private:
    struct Token {};

public:
    explicit StatusBar(Token) {}
};

} // namespace vek::devices
