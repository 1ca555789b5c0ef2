// Keeps the display on while the application has an activation in force (the shell turns this
// into screensaver inhibition). Activations are counted per request.
#pragma once

#include <mutex>

namespace vek::devices {

class DisplayRequest {
public:
    DisplayRequest() = default;
    // Activations still in force end with the request, so a dropped request never keeps the
    // display on.
    ~DisplayRequest();
    DisplayRequest(const DisplayRequest&) = delete;
    DisplayRequest& operator=(const DisplayRequest&) = delete;

    void RequestActive();
    // Ends one activation; fails with InvalidState when this request has none in force.
    void RequestRelease();

    int ActiveCount() const;

private:
    mutable std::mutex _mutex;
    int _active = 0;
};

} // namespace vek::devices
