// The device events the page follows while shown: camera key, orientation sensor, display
// orientation and the sound level (mute releases the camera, any other level takes it again).
#include "AppFixture.h"

using namespace VEK;
namespace ui = vek::ui;
namespace hw = vek::hardware;

namespace {
// Changes the simulated devices and checks what the page makes of it, mostly through its fields
// and the calls the camera received.
class DeviceEvents : public PageFixture {
protected:
    double IconAngle() {
        // Moves the clock on by a second so that the angle is read at rest and not in the middle
        // of the animation.
        Advance(1000); // let a turn finish
        return Access().Turned(0)->RotationAngle();
    }
};
} // namespace

TEST_F(DeviceEvents, EachDeviceSubscribesOnlyTheSourcesItHas) {
    const struct {
        hw::DeviceProfile profile;
        size_t key;
        bool sensor;
    } table[] = {{hw::DeviceProfile::Phone, 1, true}, {hw::DeviceProfile::Desktop, 0, false}};
    for (const auto& row : table) {
        // The framework has already called SetUp once, so each row first ends that run and then
        // starts its own; the framework's TearDown closes the last one.
        TearDown();
        SetUp();
        // Takes the place of the phone profile from SetUp and must come before Launch, when the
        // page subscribes.
        Devices().Reset(row.profile);
        Launch();
        auto a = Access();
        EXPECT_EQ(vek::devices::HardwareButtons::CameraPressed.Count(), row.key);
        // Fatal, because the sensor is dereferenced below when the row expects one.
        ASSERT_EQ(a.OrientationSensor() != nullptr, row.sensor);
        if (row.sensor) {
            EXPECT_EQ(a.OrientationSensor()->OrientationChanged.Count(), 1u);
        }
        EXPECT_EQ(a.DisplayInformation()->OrientationChanged.Count(), 1u);
        EXPECT_EQ(a.SystemMediaControls()->PropertyChanged.Count(), 1u);
    }
}

TEST_F(DeviceEvents, LyingFlatKeepsTheLastUprightOrientationAndTheIcons) {
    Launch();
    auto a = Access();
    Devices().SetSensorOrientation(hw::SensorOrientation::Rotated90);
    Pump();
    ASSERT_EQ(a.DeviceOrientation(), devices::SimpleOrientation::Rotated90DegreesCounterclockwise);
    double turned = IconAngle();
    // The icon must really have turned; otherwise the comparisons in the loop would also hold for
    // icons that do not move at all.
    ASSERT_NE(turned, 0.0);
    for (auto flat : {hw::SensorOrientation::Faceup, hw::SensorOrientation::Facedown}) {
        Devices().SetSensorOrientation(flat);
        Pump();
        EXPECT_EQ(a.DeviceOrientation(), devices::SimpleOrientation::Rotated90DegreesCounterclockwise);
        EXPECT_EQ(IconAngle(), turned);
    }
}

TEST_F(DeviceEvents, ADisplayTurnRotatesThePreviewOnlyWhileItRuns) {
    // Not previewing with the camera held: its preview start failed.
    for (bool previewing : {true, false}) {
        TearDown();
        SetUp();
        if (!previewing) {
            // Set before Launch so that the first preview start fails. The camera is then held and
            // initialised but not previewing, which the assertions below confirm.
            rear->FailNext("StartPreviewAsync", vek::foundation::ErrorKind::General);
        }
        Launch();
        auto a = Access();
        ASSERT_TRUE(a.MediaCapture() && a.IsInitialized()) << previewing;
        ASSERT_EQ(a.IsPreviewing(), previewing);
        double before = IconAngle();
        rear->ClearCalls();
        Devices().SetDisplayOrientation(hw::ScreenOrientation::Landscape);
        Pump();
        EXPECT_EQ(a.DisplayOrientation(), devices::DisplayOrientations::Landscape) << previewing;
        EXPECT_NE(IconAngle(), before) << previewing;
        // Writing the encoding properties is how the page rotates a running preview, so one call
        // is expected with a preview and none without. The icons turn in both cases.
        EXPECT_EQ(CountOf(*rear, "SetEncodingPropertiesAsync"), previewing ? 1 : 0) << previewing;
    }
}

TEST_F(DeviceEvents, MutingReleasesTheCameraWhetherOrNotItWasInitialised) {
    // In the second pass the capture exists but was refused access, and muting has to drop it just
    // the same.
    for (bool denied : {false, true}) {
        TearDown();
        SetUp();
        hw::CameraRegistry::Instance().SetAccessDenied(denied);
        Launch();
        auto a = Access();
        ASSERT_TRUE(a.MediaCapture()) << denied;
        Devices().SetSoundLevel(hw::AudioLevel::Muted);
        Pump();
        EXPECT_FALSE(a.MediaCapture()) << denied;
        EXPECT_FALSE(rear->IsOpen()) << denied;
        hw::CameraRegistry::Instance().SetAccessDenied(false);
    }
}

TEST_F(DeviceEvents, ALevelChangeWhileTheCameraRunsDoesNothing) {
    Launch();
    auto capture = Access().MediaCapture();
    rear->ClearCalls();
    // Low and Full are both levels other than muted, and the camera already runs, so neither may
    // lead to a call or a new capture.
    Devices().SetSoundLevel(hw::AudioLevel::Low);
    Pump();
    Devices().SetSoundLevel(hw::AudioLevel::Full);
    Pump();
    EXPECT_TRUE(rear->Calls().empty());
    EXPECT_EQ(Access().MediaCapture(), capture);
}

TEST_F(DeviceEvents, AfterTheStopNoDeviceEventReachesThePage) {
    Launch();
    auto suspended = host->SuspendAsync();
    Pump();
    ASSERT_TRUE(suspended.IsDone());
    // Mute followed by full volume is an un-mute, which would take the camera if the page were
    // still subscribed.
    Devices().SetSoundLevel(hw::AudioLevel::Muted);
    Devices().SetSoundLevel(hw::AudioLevel::Full);
    Devices().SetSensorOrientation(hw::SensorOrientation::Rotated180);
    Devices().PressCameraKey();
    Pump();
    auto a = Access();
    EXPECT_FALSE(a.MediaCapture()) << "an un-mute while suspended must not take the camera";
    // Still the starting value although the sensor was turned by 180 degrees, so that event did
    // not arrive either.
    EXPECT_EQ(a.DeviceOrientation(), devices::SimpleOrientation::NotRotated);
    EXPECT_EQ(CountOf(*rear, "CapturePhotoToStreamAsync"), 0);
}
