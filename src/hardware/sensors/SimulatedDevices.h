// The simulated devices behind the platform's view services: orientation sensor, display, sound
// level, hardware camera key, status bar and display request, for one process. The host and tests
// drive them; the platform's device classes read them and listen to their events.
#pragma once

#include "hardware/sensors/DeviceProfile.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Event.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vek::hardware {

class SimulatedDevices {
public:
    static SimulatedDevices& Instance();

    // Back to a fresh device of `profile`: native orientation on the display, sensor upright,
    // full sound, status bar shown, no display request, empty call log, no shell hook, steady
    // clock. Event subscriptions stay (the platform's objects hold them); Generation() moves on so
    // the platform hands out fresh view objects.
    void Reset(DeviceProfile profile = DeviceProfile::Phone);
    uint64_t Generation() const;

    DeviceProfile Profile() const;
    DeviceTraits Traits() const;

    // Timestamps of sensor readings come from this clock.
    void SetClock(std::shared_ptr<foundation::Clock> clock);
    foundation::TimePoint Now() const;

    // Orientation sensor. A change is reported on a thread of the sensor's own, which has ended
    // when the call returns. Setting the value it already reports reports nothing. False (and no
    // change) on a device without a sensor.
    bool SetSensorOrientation(SensorOrientation orientation);
    SensorOrientation CurrentSensorOrientation() const;
    foundation::Event<SensorOrientation, foundation::TimePoint> SensorOrientationChanged;

    // Display. A change of the current orientation is reported on a thread of the display's own,
    // which has ended when the call returns; setting the present value reports nothing.
    void SetDisplayOrientation(ScreenOrientation orientation);
    ScreenOrientation CurrentDisplayOrientation() const;
    ScreenOrientation NativeDisplayOrientation() const;
    foundation::Event<ScreenOrientation> DisplayOrientationChanged;
    void SetScaleFactor(double scale);
    double ScaleFactor() const;
    // The orientations the application asks the display to keep (a set of flags).
    void SetAutoRotationPreferences(int flags);
    int AutoRotationPreferences() const;

    // Sound level the system grants the application. A change is reported on a thread of its
    // own, which has ended when the call returns; setting the present level reports nothing.
    void SetSoundLevel(AudioLevel level);
    AudioLevel SoundLevel() const;
    foundation::Event<AudioLevel> SoundLevelChanged;

    // Hardware camera key: reported inline on the pressing thread (the platform takes it to the
    // UI thread). False (nothing reported) on a device without the key.
    bool PressCameraKey();
    foundation::Event<> CameraKeyPressed;

    // Status bar: shown or hidden. Visible is false on a device without one.
    bool StatusBarVisible() const;
    void SetStatusBarVisible(bool visible);

    // Display request: how many activations are in force over all requests. The hook runs on
    // the calling thread when the count leaves zero (true) and when it returns to zero (false);
    // the shell keeps the screensaver off in between.
    void AddDisplayRequest();
    void RemoveDisplayRequest();
    int DisplayRequestCount() const;
    void SetDisplayRequestHook(std::function<void(bool active)> hook);

    // What the platform asked of the devices, in order ("StatusBar.HideAsync", ...).
    void Log(std::string entry);
    std::vector<std::string> CallLog() const;
    void ClearCallLog();

private:
    SimulatedDevices();

    mutable std::mutex _mutex;
    uint64_t _generation = 0;
    DeviceProfile _profile = DeviceProfile::Phone;
    DeviceTraits _traits;
    std::shared_ptr<foundation::Clock> _clock;
    SensorOrientation _sensor = SensorOrientation::NotRotated;
    ScreenOrientation _display = ScreenOrientation::Portrait;
    double _scale = 1.0;
    int _autoRotation = 0;
    AudioLevel _sound = AudioLevel::Full;
    bool _statusBarVisible = false;
    int _displayRequests = 0;
    std::function<void(bool)> _displayRequestHook;
    std::vector<std::string> _log;
};

} // namespace vek::hardware
