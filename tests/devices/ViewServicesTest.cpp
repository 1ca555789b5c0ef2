/*
 * Drives the simulated device through its setters and checks what the view-level services report:
 * display, orientation sensor, status bar, media controls and camera key. A change flows from a
 * device setter to the matching service object, which raises its event to the handlers added by
 * the case. Sensor, display and sound events arrive on a thread other than the test's, while a
 * camera press is queued on the dispatcher when one is bound. Repeating the current value raises
 * nothing. Handlers mostly write to locals without a lock, so the cases rely on a setter returning
 * only after its handlers have run.
 */
#include "DevicesFixture.h"

#include "platform/devices/ApiInformation.h"
#include "platform/devices/DisplayInformation.h"
#include "platform/devices/HardwareButtons.h"
#include "platform/devices/SimpleOrientationSensor.h"
#include "platform/devices/StatusBar.h"
#include "platform/devices/SystemMediaTransportControls.h"
#include "platform/foundation/PlatformError.h"
#include "platform/foundation/UnhandledError.h"

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vek::devices {
namespace {

using hardware::DeviceProfile;
using testing::DevicesFixture;

class ViewServices : public DevicesFixture {};

// One row holds a profile and the answers expected from it. The cameraKey flag covers two of them:
// whether the type is present and whether a press is accepted.
struct ProfileCase {
    DeviceProfile profile;
    DisplayOrientations native;
    bool sensor;
    bool statusBar;
    bool cameraKey;
};

class ProfileTable : public DevicesFixture, public ::testing::WithParamInterface<ProfileCase> {};

TEST_P(ProfileTable, ViewServicesFollowTheDeviceProfile) {
    const ProfileCase& c = GetParam();
    // The profile has to be chosen before the first service is fetched, because the objects below
    // describe the device as it is at that point.
    UseProfile(c.profile);

    auto display = DisplayInformation::GetForCurrentView();
    // ASSERT leaves the test here if there is no display, so the dereferences below never see a
    // null pointer.
    ASSERT_TRUE(display);
    EXPECT_EQ(display->NativeOrientation(), c.native);
    EXPECT_EQ(display->CurrentOrientation(), c.native); // a fresh device shows its native orientation
    EXPECT_GE(display->RawPixelsPerViewPixel(), 1.0);

    EXPECT_EQ(static_cast<bool>(SimpleOrientationSensor::GetDefault()), c.sensor);
    EXPECT_EQ(ApiInformation::IsTypePresent("Windows.UI.ViewManagement.StatusBar"), c.statusBar);
    EXPECT_EQ(ApiInformation::IsTypePresent("Windows.Phone.UI.Input.HardwareButtons"), c.cameraKey);
    // The result tells whether the device has such a key at all, not whether a handler heard the
    // press. The sensor setter below answers in the same way.
    EXPECT_EQ(Devices().PressCameraKey(), c.cameraKey);
    EXPECT_EQ(Devices().SetSensorOrientation(hardware::SensorOrientation::Rotated90), c.sensor);

    if (c.statusBar) {
        EXPECT_TRUE(StatusBar::GetForCurrentView());
    } else {
        try {
            // On a device without the bar this call has to throw. A null result would not do, and
            // would reach the failure on the next line.
            StatusBar::GetForCurrentView();
            ADD_FAILURE() << "a device without a status bar handed one out";
        } catch (const foundation::PlatformError& e) {
            EXPECT_EQ(e.Kind(), foundation::ErrorKind::NotSupported);
        }
    }
    EXPECT_EQ(SystemMediaTransportControls::GetForCurrentView()->SoundLevel(), SoundLevel::Full);
}

// The last argument names each case after its profile. GoogleTest accepts only letters, digits and
// underscores in such names, and they must be unique, so a new profile's text has to fit that too.
INSTANTIATE_TEST_SUITE_P(
    Devices, ProfileTable,
    ::testing::Values(ProfileCase{DeviceProfile::Phone, DisplayOrientations::Portrait, true, true, true},
                      ProfileCase{DeviceProfile::Desktop, DisplayOrientations::Landscape, false, false,
                                  false}),
    [](const auto& info) { return std::string(hardware::ToString(info.param.profile)); });

TEST_F(ViewServices, ApiInformationKnowsOnlyTheTwoOptionalTypes) {
    // Near misses: an empty name, a known name with one letter more, the same name in lower case,
    // a bare namespace and a full type name outside the known two. Matching is therefore exact and
    // case-sensitive.
    for (const char* name :
         {"", "Windows.UI.ViewManagement.StatusBarX", "windows.ui.viewmanagement.statusbar",
          "Windows.Phone.UI.Input", "Windows.Media.Capture.MediaCapture"}) {
        EXPECT_FALSE(ApiInformation::IsTypePresent(name)) << name;
    }
}

TEST_F(ViewServices, ViewObjectsAreOnePerViewAndFreshAfterAReset) {
    // These pointers are kept across the reset on purpose. While the old objects are alive a new
    // one cannot get the same address, so the inequality checks below cannot fail by chance.
    auto display = DisplayInformation::GetForCurrentView();
    auto sensor = SimpleOrientationSensor::GetDefault();
    auto controls = SystemMediaTransportControls::GetForCurrentView();
    EXPECT_EQ(display, DisplayInformation::GetForCurrentView());
    EXPECT_EQ(sensor, SimpleOrientationSensor::GetDefault());
    EXPECT_EQ(controls, SystemMediaTransportControls::GetForCurrentView());

    Devices().Reset(DeviceProfile::Phone);
    EXPECT_NE(display, DisplayInformation::GetForCurrentView());
    EXPECT_NE(sensor, SimpleOrientationSensor::GetDefault());
    EXPECT_NE(controls, SystemMediaTransportControls::GetForCurrentView());
}

TEST_F(ViewServices, SensorReportsEveryOrientationOffTheUiThreadFaceupAndFacedownIncluded) {
    BindUiThread();
    auto sensor = SimpleOrientationSensor::GetDefault();
    ASSERT_TRUE(sensor);
    struct Report {
        // The sender is kept as a raw pointer, since it is only compared with the sensor that the
        // test itself holds.
        SimpleOrientationSensor* sender;
        SimpleOrientation orientation;
        std::thread::id thread;
    };
    // Filled on the raising thread and read on this one without a lock, which works only because
    // each setter returns after its handlers are done.
    std::vector<Report> reports;
    sensor->OrientationChanged.Add(
        [&](SimpleOrientationSensor* sender, const SimpleOrientationSensorOrientationChangedEventArgs& e) {
            reports.push_back({sender, e.Orientation(), std::this_thread::get_id()});
        });

    Devices().SetSensorOrientation(hardware::SensorOrientation::Faceup);
    Devices().SetSensorOrientation(hardware::SensorOrientation::Faceup); // unchanged: no report
    Devices().SetSensorOrientation(hardware::SensorOrientation::Facedown);
    Devices().SetSensorOrientation(hardware::SensorOrientation::Rotated270);

    // Four calls give three reports, as the second Faceup changes nothing. ASSERT guards the
    // indexing that follows.
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].orientation, SimpleOrientation::Faceup);
    EXPECT_EQ(reports[1].orientation, SimpleOrientation::Facedown);
    EXPECT_EQ(reports[2].orientation, SimpleOrientation::Rotated270DegreesCounterclockwise);
    // Checked after the fact on the test thread: the handler only records, and the thread ids then
    // show that no report ran on the bound UI thread.
    for (const auto& r : reports) {
        EXPECT_EQ(r.sender, sensor.get());
        EXPECT_NE(r.thread, testThread);
    }
    EXPECT_EQ(sensor->GetCurrentOrientation(), SimpleOrientation::Rotated270DegreesCounterclockwise);
}

TEST_F(ViewServices, SensorTimestampComesFromTheDevicesClock) {
    auto clock = std::make_shared<foundation::ManualClock>();
    // Set before the sensor is fetched and the event raised, so that the stamp is taken from this
    // clock. A manual clock moves only when advanced, which makes an exact comparison possible.
    Devices().SetClock(clock);
    auto sensor = SimpleOrientationSensor::GetDefault();
    std::optional<foundation::TimePoint> stamp;
    sensor->OrientationChanged.Add([&](SimpleOrientationSensor*, const auto& e) { stamp = e.Timestamp(); });
    // Moves the clock away from its starting value, so a stamp taken at the start would not match
    // the check below.
    clock->Advance(foundation::Seconds(5));
    Devices().SetSensorOrientation(hardware::SensorOrientation::Faceup);
    ASSERT_TRUE(stamp);
    EXPECT_EQ(*stamp, clock->Now());
}

TEST_F(ViewServices, DisplayOrientationChangeIsRaisedOffTheUiThreadWithTheDisplayAsSender) {
    BindUiThread();
    auto display = DisplayInformation::GetForCurrentView();
    std::vector<DisplayOrientations> seen;
    std::thread::id raisingThread;
    // This event carries no data: args is null, and a handler learns the new orientation by asking
    // the sender, which must already hold the new value when the event is raised.
    display->OrientationChanged.Add([&](DisplayInformation* sender, const void* args) {
        EXPECT_EQ(sender, display.get());
        EXPECT_EQ(args, nullptr);
        seen.push_back(sender->CurrentOrientation());
        raisingThread = std::this_thread::get_id();
    });

    Devices().SetDisplayOrientation(hardware::ScreenOrientation::LandscapeFlipped);
    // The same value again must stay silent; the list below has one entry, not two.
    Devices().SetDisplayOrientation(hardware::ScreenOrientation::LandscapeFlipped);

    ASSERT_EQ(seen, std::vector<DisplayOrientations>{DisplayOrientations::LandscapeFlipped});
    EXPECT_NE(raisingThread, testThread);
    EXPECT_EQ(dispatcher->RunPending(), 0u); // nothing went through the UI thread's queue
}

TEST_F(ViewServices, SoundLevelChangeIsRaisedOffTheUiThread) {
    BindUiThread();
    auto controls = SystemMediaTransportControls::GetForCurrentView();
    std::vector<SoundLevel> levels;
    std::thread::id raisingThread;
    // The arguments name only the property that changed. The new level is read from the sender, so
    // it has to be stored before the event goes out.
    controls->PropertyChanged.Add([&](SystemMediaTransportControls* sender,
                                      const SystemMediaTransportControlsPropertyChangedEventArgs& e) {
        EXPECT_EQ(e.Property(), SystemMediaTransportControlsProperty::SoundLevel);
        levels.push_back(sender->SoundLevel());
        raisingThread = std::this_thread::get_id();
    });

    Devices().SetSoundLevel(hardware::AudioLevel::Muted);
    Devices().SetSoundLevel(hardware::AudioLevel::Low);
    Devices().SetSoundLevel(hardware::AudioLevel::Low);

    // Muted, Low, Low gives two entries because the repeated Low is no change.
    EXPECT_EQ(levels, (std::vector<SoundLevel>{SoundLevel::Muted, SoundLevel::Low}));
    EXPECT_NE(raisingThread, testThread);
}

// The page subscribes with Bind and removes by identity; a removed handler hears nothing more.
struct Listener {
    int calls = 0;
    int presses = 0;
    void OnChanged(DisplayInformation*, const void*) { ++calls; }
    void OnCameraPressed(const void*, const CameraEventArgs&) { ++presses; }
};

TEST_F(ViewServices, AHandlerRemovedByIdentityHearsNoMoreChanges) {
    auto display = DisplayInformation::GetForCurrentView();
    Listener listener;
    // Bind makes a new handler object at each call. The removal below still finds this one because
    // handlers compare by target object and method.
    display->OrientationChanged.Add(foundation::Bind(&listener, &Listener::OnChanged));
    // This must be a real change for the count to reach 1, since setting the current orientation
    // again raises nothing.
    Devices().SetDisplayOrientation(hardware::ScreenOrientation::Landscape);
    EXPECT_TRUE(display->OrientationChanged.Remove(foundation::Bind(&listener, &Listener::OnChanged)));
    Devices().SetDisplayOrientation(hardware::ScreenOrientation::Portrait);
    EXPECT_EQ(listener.calls, 1);
}

TEST_F(ViewServices, CameraKeyIsDeliveredThroughTheUiDispatcher) {
    BindUiThread();
    std::vector<std::thread::id> presses;
    // CameraPressed is static and so outlives the test, while the lambda refers to the local
    // vector. The token is kept so that the handler can be taken off at the end.
    auto token = HardwareButtons::CameraPressed.Add(
        [&](const void*, const CameraEventArgs&) { presses.push_back(std::this_thread::get_id()); });

    ASSERT_TRUE(Devices().PressCameraKey());
    EXPECT_TRUE(presses.empty()); // queued as input, not raised inside the press
    // The press waits in the dispatcher's queue until this thread pumps it, which is why the
    // handler then runs under the test's own thread id.
    dispatcher->RunUntilIdle();
    EXPECT_EQ(presses, std::vector<std::thread::id>{testThread});

    // Without this a press in a later test would call a lambda whose vector is gone.
    HardwareButtons::CameraPressed.Remove(token);
}

// No UI thread is bound in this case, so there is no queue to wait in and the handler runs inside
// PressCameraKey itself.
TEST_F(ViewServices, CameraKeyWithoutADispatcherIsRaisedAtOnce) {
    Listener listener;
    HardwareButtons::CameraPressed.Add(foundation::Bind(&listener, &Listener::OnCameraPressed));
    ASSERT_TRUE(Devices().PressCameraKey());
    EXPECT_EQ(listener.presses, 1);
    EXPECT_TRUE(
        HardwareButtons::CameraPressed.Remove(foundation::Bind(&listener, &Listener::OnCameraPressed)));
    // The key still works, but the count stays at 1 because the handler is gone.
    Devices().PressCameraKey();
    EXPECT_EQ(listener.presses, 1);
}

TEST_F(ViewServices, StatusBarHidesAndShowsAndTheCallsAreLogged) {
    auto statusBar = StatusBar::GetForCurrentView();
    EXPECT_TRUE(Devices().StatusBarVisible());
    auto hide = statusBar->HideAsync();
    // The operation is already finished when it is returned, so Get below neither waits nor needs
    // a dispatcher; it would only rethrow an error.
    ASSERT_TRUE(hide.IsDone());
    hide.Get();
    EXPECT_FALSE(Devices().StatusBarVisible());
    statusBar->ShowAsync().Get();
    EXPECT_TRUE(Devices().StatusBarVisible());
    EXPECT_EQ(Devices().CallLog(), (std::vector<std::string>{"StatusBar.HideAsync", "StatusBar.ShowAsync"}));
}

TEST_F(ViewServices, AutoRotationPreferencesAreKeptAsFlags) {
    EXPECT_EQ(DisplayInformation::AutoRotationPreferences(), DisplayOrientations::None);
    auto both = DisplayOrientations::Portrait | DisplayOrientations::PortraitFlipped;
    DisplayInformation::AutoRotationPreferences(both);
    EXPECT_EQ(DisplayInformation::AutoRotationPreferences(), both);
    EXPECT_EQ(both & DisplayOrientations::Portrait, DisplayOrientations::Portrait);
    EXPECT_EQ(both & DisplayOrientations::Landscape, DisplayOrientations::None);
    // The log prints the flags as a plain number, so their values matter. Two single-bit flags
    // that combine to 10 are 2 and 8.
    EXPECT_EQ(static_cast<int>(both), 10);
    DisplayInformation::AutoRotationPreferences(DisplayOrientations::None);
    // Only the setter is logged: the reads above leave no entry, and setting None is written as 0.
    EXPECT_EQ(Devices().CallLog(),
              (std::vector<std::string>{"DisplayInformation.AutoRotationPreferences=10",
                                        "DisplayInformation.AutoRotationPreferences=0"}));
}

} // namespace
} // namespace vek::devices

namespace vek::devices {
namespace {

TEST_F(ViewServices, AHandlerThatThrowsOnTheSensorThreadIsReportedAndDoesNotEndTheProcess) {
    std::vector<std::string> reported;
    // The replacement handler refers to the local list, so the previous one is kept and has to be
    // put back before this function ends.
    auto previous = foundation::SetUnhandledErrorHandler(
        [&](std::exception_ptr e) { reported.push_back(foundation::DescribeError(e)); });
    auto sensor = SimpleOrientationSensor::GetDefault();
    sensor->OrientationChanged.Add([](SimpleOrientationSensor*, const auto&) {
        foundation::Throw(foundation::ErrorKind::General, "handler failed");
    });

    Devices().SetSensorOrientation(hardware::SensorOrientation::Rotated90);

    // Restored before the ASSERT, which could leave the function early and keep a handler with a
    // dangling reference installed.
    foundation::SetUnhandledErrorHandler(previous);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find("handler failed"), std::string::npos);
    // The exception must not undo the change: the sensor already holds the new orientation when
    // its handlers are called.
    EXPECT_EQ(sensor->GetCurrentOrientation(), SimpleOrientation::Rotated90DegreesCounterclockwise);
}

} // namespace
} // namespace vek::devices
