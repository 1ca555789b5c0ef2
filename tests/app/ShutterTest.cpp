// The shutter button and the hardware camera key in photo and video mode, and the mode switch.
#include "AppFixture.h"

using namespace VEK;
namespace ui = vek::ui;
namespace fs = std::filesystem;
using vek::foundation::ErrorKind;

namespace {
class Shutter : public PageFixture {
protected:
    // ASSERT_TRUE needs a function that returns void, and a failure leaves only this helper, not
    // the test that called it.
    void PressKey() {
        ASSERT_TRUE(Devices().PressCameraKey());
        Pump();
    }
    // The marker goes straight onto the canvas, so no tap and no focus call to the camera is
    // needed to have one.
    void AddMarker() { Access().FocusCanvas()->Children().Append(std::make_shared<ui::Ellipse>()); }
};
} // namespace

TEST_F(Shutter, TheCameraKeyInVideoModeOnlyClearsTheFocusMarker) {
    for (bool recording : {false, true}) {
        TearDown();
        SetUp();
        Launch();
        ASSERT_TRUE(Click("SwitchCameraVideoButton"));
        if (recording) {
            ASSERT_TRUE(Click("TakeButton"));
        }
        auto a = Access();
        AddMarker();
        // Cleared after the mode switch and the recording start, so that whatever the camera logs
        // from here on comes from the key.
        rear->ClearCalls();
        PressKey();
        EXPECT_EQ(a.FocusCanvas()->Children().Size(), 0u) << recording;
        EXPECT_TRUE(rear->Calls().empty()) << recording;
        // The key neither starts a recording nor stops a running one; that is left to the shutter
        // button.
        EXPECT_EQ(a.IsRecording(), recording);
    }
}

TEST_F(Shutter, TheCameraKeyCancelsACountdownAndTheNextPressStartsAfresh) {
    Launch();
    ChooseTimer("3");
    auto a = Access();
    PressKey();
    Advance(2000);
    // The field is already one ahead of the display: the two ticks showed 3 and 2, and 1 is the
    // number the next tick would show.
    ASSERT_EQ(a.CountDown(), 1);
    PressKey();
    EXPECT_FALSE(a.ShootTimer()->IsEnabled());
    EXPECT_EQ(Element<ui::StackPanel>("CountDownPanel")->Visibility(), ui::Visibility::Collapsed);
    EXPECT_EQ(Element("TimerButton")->Visibility(), ui::Visibility::Visible);
    // Five seconds are longer than the rest of the cancelled countdown, so a timer still running
    // would have taken its photo by now.
    Advance(5000);
    EXPECT_EQ(CountOf(*rear, "CapturePhotoToStreamAsync"), 0);

    PressKey();
    Advance(1000);
    EXPECT_EQ(Element<ui::TextBlock>("CountDownTextPanel")->Text(), "3") << "from the interval, not from 1";
}

TEST_F(Shutter, TheCameraKeyActsWithoutACameraAndTheFailedPhotoIsReported) {
    Launch();
    rear->RaiseFailed(1, "unplugged");
    Pump();
    // The disabled button proves that the camera is gone for the page. The key does not go through
    // the button, so it still tries a photo, at once because no timer is set.
    ASSERT_FALSE(Element("TakeButton")->IsEnabled());
    PressKey();
    // The single report belongs to the failed photo; losing the camera adds none of its own.
    EXPECT_EQ(Errors().size(), 1u);
    EXPECT_TRUE(FilesIn(Photos()).empty());
    EXPECT_EQ(Element("TakeButton")->Visibility(), ui::Visibility::Visible);
}

TEST_F(Shutter, AFailedRecordingStartShowsTheShutterReadyIsReportedLeavesNoFileAndTheNextPressTriesAgain) {
    Launch();
    ASSERT_TRUE(Click("SwitchCameraVideoButton"));
    // The failure hits one call only, which is why the second press below can succeed without any
    // reset.
    rear->FailNext("PrepareRecordAsync", ErrorKind::General);
    ASSERT_TRUE(Click("TakeButton"));
    auto a = Access();
    EXPECT_FALSE(a.IsRecording());
    EXPECT_EQ(Icon("TakeButtonImage"), "/Assets/Buttons/take_video.png") << "nothing records";
    EXPECT_TRUE(FilesIn(Videos()).empty());
    EXPECT_EQ(Errors().size(), 1u) << "a start that fails says so";

    ASSERT_TRUE(Click("TakeButton"));
    // The failed call is counted too, hence 2.
    EXPECT_EQ(CountOf(*rear, "PrepareRecordAsync"), 2);
    EXPECT_TRUE(a.IsRecording());
}

TEST_F(Shutter, ARecordingRunsOnInPhotoModeAndTheNextVideoPressStopsIt) {
    Launch();
    ASSERT_TRUE(Click("SwitchCameraVideoButton"));
    ASSERT_TRUE(Click("TakeButton"));
    ASSERT_TRUE(Click("SwitchCameraVideoButton"));
    auto a = Access();
    EXPECT_TRUE(a.IsRecording());
    EXPECT_TRUE(rear->IsRecording());
    ASSERT_TRUE(Click("SwitchCameraVideoButton"));
    // The icon follows the mode switch and not the recording: it offers a start while the
    // recording still runs. The next press must therefore go by the recording state, or it would
    // try to start a second one.
    EXPECT_EQ(Icon("TakeButtonImage"), "/Assets/Buttons/take_video.png");
    EXPECT_TRUE(a.IsRecording());
    // Frames arrive while the recording is running, before the press that ends it.
    rear->EmitFramesUntil(rear->NowUs() + 100'000);
    ASSERT_TRUE(Click("TakeButton"));
    EXPECT_FALSE(a.IsRecording());
    EXPECT_TRUE(fs::exists(Videos() / "VEKVideo_20170304010509.mp4"));
}

TEST_F(Shutter, BackInPhotoModeTheTimerLabelShowsOnlyWhenATimerIsSet) {
    // "5" and "0" are the two sides of the rule. Video mode hides label and timer button for both,
    // and the way back restores the button for both but the label only for "5".
    for (const char* tag : {"5", "0"}) {
        TearDown();
        SetUp();
        Launch();
        ChooseTimer(tag);
        ASSERT_TRUE(Click("SwitchCameraVideoButton"));
        EXPECT_EQ(Element<ui::TextBlock>("TakeButtonText")->Visibility(), ui::Visibility::Collapsed);
        EXPECT_EQ(Element("TimerButton")->Visibility(), ui::Visibility::Collapsed);
        ASSERT_TRUE(Click("SwitchCameraVideoButton"));
        bool set = std::string(tag) != "0";
        EXPECT_EQ(Element<ui::TextBlock>("TakeButtonText")->Visibility(),
                  set ? ui::Visibility::Visible : ui::Visibility::Collapsed)
            << tag;
        if (set) {
            EXPECT_EQ(Element<ui::TextBlock>("TakeButtonText")->Text(), tag);
        }
        EXPECT_EQ(Element("TimerButton")->Visibility(), ui::Visibility::Visible);
        EXPECT_EQ(Icon("TakeButtonImage"), "/Assets/Buttons/launcher_take_photo.png");
        EXPECT_EQ(Icon("SwitchCameraVideoImage"), "/Assets/Buttons/videocam_white.png");
    }
}

TEST_F(Shutter, AFailedRecordingStopEndsThePressWithTheRecordingOverAndIsReported) {
    Launch();
    ASSERT_TRUE(Click("SwitchCameraVideoButton"));
    ASSERT_TRUE(Click("TakeButton"));
    // Armed once the recording runs, so that it meets the stop caused by the second press.
    rear->FailNext("StopRecordAsync", ErrorKind::General);
    ASSERT_TRUE(Click("TakeButton"));
    // The state is cleared although the stop failed; otherwise the next press would try to stop
    // again instead of starting a new recording.
    EXPECT_FALSE(Access().IsRecording());
    EXPECT_EQ(Icon("TakeButtonImage"), "/Assets/Buttons/take_video.png");
    EXPECT_EQ(Errors().size(), 1u);
}
