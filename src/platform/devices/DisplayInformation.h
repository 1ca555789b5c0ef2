// The current view's display: its current and native orientation, pixel density, the rotation
// preference, and the change of orientation (raised off the UI thread).
#pragma once

#include "platform/devices/DisplayOrientations.h"
#include "platform/foundation/Event.h"

#include <memory>

namespace vek::devices {

class DisplayInformation : public std::enable_shared_from_this<DisplayInformation> {
public:
    // One object per view: every call hands out the same object until the devices are reset.
    static std::shared_ptr<DisplayInformation> GetForCurrentView();

    ~DisplayInformation();
    DisplayInformation(const DisplayInformation&) = delete;
    DisplayInformation& operator=(const DisplayInformation&) = delete;

    DisplayOrientations CurrentOrientation() const;
    DisplayOrientations NativeOrientation() const;
    double RawPixelsPerViewPixel() const;

    // The orientations the application wants the display kept in (None: any).
    static DisplayOrientations AutoRotationPreferences();
    static void AutoRotationPreferences(DisplayOrientations value);

    // Raised on the display's own thread, with this object as sender and no arguments.
    foundation::Event<DisplayInformation*, const void*> OrientationChanged;

private:
    struct Token {};

public:
    explicit DisplayInformation(Token);

private:
    foundation::EventToken _deviceSubscription;
};

} // namespace vek::devices
