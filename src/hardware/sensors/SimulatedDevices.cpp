/*
 * Holds the state of the simulated device behind one mutex and tells listeners when parts of it
 * change. A setter that reports compares and stores under the lock, releases it, and then raises
 * its event or runs the hook. Handlers can therefore call back into the getters, which take the
 * same non-recursive mutex. Orientation and sound changes go out on a short-lived thread that the
 * setter joins, while the camera key and the display request hook run on the calling thread.
 */
#include "hardware/sensors/SimulatedDevices.h"

#include "platform/foundation/UnhandledError.h"

#include <thread>
#include <utility>

namespace vek::hardware {

namespace {
// Sensors and the display report from threads of their own, as real drivers do; the caller waits
// for the report to be delivered so that a host or a test sees its effects in order.
// A handler that throws there must not end the process: its error goes to the unhandled-error
// handler, as an error escaping any other platform callback does.
template <class F> void ReportOnOwnThread(F&& report) {
    // Capturing by reference is sound because the join below keeps the caller's frame alive until
    // the thread ends. The caller is blocked meanwhile, so a handler must not wait for work on the
    // calling thread.
    std::thread reporter([&report] {
        try {
            report();
        } catch (...) {
            foundation::ReportUnhandledError(std::current_exception());
        }
    });
    reporter.join();
}
} // namespace

SimulatedDevices& SimulatedDevices::Instance() {
    static SimulatedDevices devices;
    return devices;
}

SimulatedDevices::SimulatedDevices() {
    Reset(DeviceProfile::Phone);
}

void SimulatedDevices::Reset(DeviceProfile profile) {
    std::lock_guard lock(_mutex);
    // The constructor also comes through here, so the first generation seen outside is 1.
    ++_generation;
    _profile = profile;
    _traits = TraitsOf(profile);
    _clock = std::make_shared<foundation::SteadyClock>();
    _sensor = SensorOrientation::NotRotated;
    // Display, scale and status bar derive from the traits set above, so a phone starts with
    // Portrait and 2.0. These are plain assignments: a reset raises no change events.
    _display = _traits.NativeOrientation;
    _scale = _traits.ScaleFactor;
    _autoRotation = 0;
    _sound = AudioLevel::Full;
    _statusBarVisible = _traits.HasStatusBar;
    _displayRequests = 0;
    // The hook is dropped without a final call of false, even if requests were in force.
    _displayRequestHook = nullptr;
    _log.clear();
}

uint64_t SimulatedDevices::Generation() const {
    std::lock_guard lock(_mutex);
    return _generation;
}

DeviceProfile SimulatedDevices::Profile() const {
    std::lock_guard lock(_mutex);
    return _profile;
}

DeviceTraits SimulatedDevices::Traits() const {
    std::lock_guard lock(_mutex);
    return _traits;
}

void SimulatedDevices::SetClock(std::shared_ptr<foundation::Clock> clock) {
    std::lock_guard lock(_mutex);
    // Null selects a steady clock, so _clock is never null and its users need no check.
    _clock = clock ? std::move(clock) : std::make_shared<foundation::SteadyClock>();
}

foundation::TimePoint SimulatedDevices::Now() const {
    std::shared_ptr<foundation::Clock> clock;
    {
        // The copied pointer keeps the clock alive if SetClock replaces it meanwhile, and lets the
        // clock run outside the lock.
        std::lock_guard lock(_mutex);
        clock = _clock;
    }
    return clock->Now();
}

bool SimulatedDevices::SetSensorOrientation(SensorOrientation orientation) {
    foundation::TimePoint timestamp;
    {
        std::lock_guard lock(_mutex);
        if (!_traits.HasOrientationSensor) {
            return false;
        }
        // True means the device has a sensor, not that anything changed.
        if (_sensor == orientation) {
            return true;
        }
        _sensor = orientation;
        // The reading is timed in the same locked step that stores it. The clock runs with the
        // mutex held here, so it must not call back into this object.
        timestamp = _clock->Now();
    }
    ReportOnOwnThread(
        [this, orientation, timestamp] { SensorOrientationChanged.Raise(orientation, timestamp); });
    return true;
}

SensorOrientation SimulatedDevices::CurrentSensorOrientation() const {
    std::lock_guard lock(_mutex);
    return _sensor;
}

void SimulatedDevices::SetDisplayOrientation(ScreenOrientation orientation) {
    {
        std::lock_guard lock(_mutex);
        if (_display == orientation) {
            return;
        }
        _display = orientation;
    }
    // The lock must be released by now: a handler reading CurrentDisplayOrientation on the
    // reporter thread would otherwise wait for a mutex whose holder is waiting in join.
    ReportOnOwnThread([this, orientation] { DisplayOrientationChanged.Raise(orientation); });
}

ScreenOrientation SimulatedDevices::CurrentDisplayOrientation() const {
    std::lock_guard lock(_mutex);
    return _display;
}

ScreenOrientation SimulatedDevices::NativeDisplayOrientation() const {
    std::lock_guard lock(_mutex);
    return _traits.NativeOrientation;
}

void SimulatedDevices::SetScaleFactor(double scale) {
    std::lock_guard lock(_mutex);
    _scale = scale;
}

double SimulatedDevices::ScaleFactor() const {
    std::lock_guard lock(_mutex);
    return _scale;
}

void SimulatedDevices::SetAutoRotationPreferences(int flags) {
    std::lock_guard lock(_mutex);
    _autoRotation = flags;
}

int SimulatedDevices::AutoRotationPreferences() const {
    std::lock_guard lock(_mutex);
    return _autoRotation;
}

void SimulatedDevices::SetSoundLevel(AudioLevel level) {
    {
        std::lock_guard lock(_mutex);
        if (_sound == level) {
            return;
        }
        _sound = level;
    }
    ReportOnOwnThread([this, level] { SoundLevelChanged.Raise(level); });
}

AudioLevel SimulatedDevices::SoundLevel() const {
    std::lock_guard lock(_mutex);
    return _sound;
}

bool SimulatedDevices::PressCameraKey() {
    {
        std::lock_guard lock(_mutex);
        if (!_traits.HasCameraKey) {
            return false;
        }
    }
    CameraKeyPressed.Raise();
    return true;
}

bool SimulatedDevices::StatusBarVisible() const {
    std::lock_guard lock(_mutex);
    return _statusBarVisible;
}

void SimulatedDevices::SetStatusBarVisible(bool visible) {
    std::lock_guard lock(_mutex);
    // Without a status bar the result stays false whatever is asked.
    _statusBarVisible = _traits.HasStatusBar && visible;
}

void SimulatedDevices::AddDisplayRequest() {
    std::function<void(bool)> hook;
    {
        std::lock_guard lock(_mutex);
        // The hook is copied only on the step from 0 to 1. Two adds followed by two removes give
        // one hook(true) at the first add and one hook(false) at the second remove.
        if (++_displayRequests == 1) {
            hook = _displayRequestHook;
        }
    }
    if (hook) {
        hook(true);
    }
}

void SimulatedDevices::RemoveDisplayRequest() {
    std::function<void(bool)> hook;
    {
        std::lock_guard lock(_mutex);
        // A reset zeroes the count while request objects may still hold activations; their later
        // releases end here instead of driving it to -1.
        if (_displayRequests == 0) {
            return;
        }
        if (--_displayRequests == 0) {
            hook = _displayRequestHook;
        }
    }
    if (hook) {
        hook(false);
    }
}

int SimulatedDevices::DisplayRequestCount() const {
    std::lock_guard lock(_mutex);
    return _displayRequests;
}

void SimulatedDevices::SetDisplayRequestHook(std::function<void(bool active)> hook) {
    std::lock_guard lock(_mutex);
    // Installing a hook does not call it, even when requests are already in force; it hears of the
    // next change from or to zero.
    _displayRequestHook = std::move(hook);
}

void SimulatedDevices::Log(std::string entry) {
    std::lock_guard lock(_mutex);
    _log.push_back(std::move(entry));
}

std::vector<std::string> SimulatedDevices::CallLog() const {
    std::lock_guard lock(_mutex);
    return _log;
}

void SimulatedDevices::ClearCallLog() {
    std::lock_guard lock(_mutex);
    _log.clear();
}

} // namespace vek::hardware
