// Choosing the camera by panel, bringing it up, probing what it offers, and the switch buttons.
#include "AppFixture.h"

using namespace VEK;
namespace ui = vek::ui;
namespace hw = vek::hardware;
using vek::foundation::ErrorKind;

namespace {
// Adds to the page fixture a way to reach handlers of hidden buttons and short forms for muting
// and un-muting, which release the camera and take it again.
class CameraBringUp : public PageFixture {
protected:
    // A click the user cannot make (the button is hidden), as the markup's handler receives it.
    void RaiseClick(const std::string& name) {
        auto button = Element(name);
        // Raises the event itself and so goes round the visibility check in PerformClick. The
        // handler gets the button as sender, as it would from a real click.
        button->Click.Raise(button.get(), ui::RoutedEventArgs());
        Pump();
    }
    void Mute() {
        Devices().SetSoundLevel(hw::AudioLevel::Muted);
        Pump();
    }
    void Unmute() {
        Devices().SetSoundLevel(hw::AudioLevel::Low);
        Pump();
    }
};
} // namespace

TEST_F(CameraBringUp, ATakeWithoutResetWhileACameraIsHeldChangesNothingUntilARelease) {
    // With access denied the page still holds a capture object, but one that is not initialised.
    // That is the state in which a plain take must do nothing.
    hw::CameraRegistry::Instance().SetAccessDenied(true);
    Launch();
    auto a = Access();
    auto denied = a.MediaCapture();
    ASSERT_TRUE(denied);
    EXPECT_FALSE(a.IsInitialized());

    // Not muted and not initialised: the un-mute path asks for the camera, which is held already.
    hw::CameraRegistry::Instance().SetAccessDenied(false);
    // Cleared so that the empty list below covers only what the un-mute asked of the camera.
    rear->ClearCalls();
    Devices().SetSoundLevel(hw::AudioLevel::Low);
    Pump();
    EXPECT_EQ(a.MediaCapture(), denied);
    EXPECT_TRUE(rear->Calls().empty());

    Mute();
    EXPECT_FALSE(a.MediaCapture());
    Unmute();
    EXPECT_TRUE(a.IsPreviewing()) << "after the release the next take tries again";
    EXPECT_NE(a.MediaCapture(), denied);
}

TEST_F(CameraBringUp, NoCameraChangesNothingButTheWantedPanel) {
    hw::CameraRegistry::Instance().SetCameras({});
    Launch();
    auto a = Access();
    EXPECT_FALSE(a.MediaCapture());
    EXPECT_EQ(Element<ui::Grid>("CameraGrid")->Visibility(), ui::Visibility::Collapsed);
    // The grid around the button is collapsed here, so a user's click would be refused.
    RaiseClick("SwitchToFrontCameraButton");
    EXPECT_EQ(a.CurrentCamera(), media::Panel::Front);
    EXPECT_FALSE(a.MediaCapture());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(CameraBringUp, AMissingFrontCameraGivesTheRearOneUnmirroredAndOffersTheWayBack) {
    hw::CameraRegistry::Instance().SetCameras({rear});
    Launch();
    ASSERT_TRUE(Click("SwitchToFrontCameraButton"));
    auto a = Access();
    EXPECT_TRUE(rear->IsPreviewing());
    // This field holds the panel the user asked for, not the camera that runs. The buttons follow
    // it, while mirroring follows the real camera, which is the rear one.
    EXPECT_EQ(a.CurrentCamera(), media::Panel::Front);
    EXPECT_FALSE(a.Mirroring());
    EXPECT_FALSE(a.ExternalCamera());
    EXPECT_EQ(Element("SwitchToRearCameraButton")->Visibility(), ui::Visibility::Visible);
    EXPECT_EQ(Element("SwitchToFrontCameraButton")->Visibility(), ui::Visibility::Collapsed);
}

TEST_F(CameraBringUp, ACameraWithoutLocationIsExternalAndNotProbed) {
    auto external = hw::SimulatedCamera::CreateDefault("external");
    // No camera reports the back panel, so the order of the list decides, and the external one
    // stands first.
    hw::CameraRegistry::Instance().SetCameras({external, front});
    Launch(); // the back panel is wanted, nobody has it: the first camera is taken
    auto a = Access();
    EXPECT_TRUE(external->IsPreviewing());
    EXPECT_TRUE(a.ExternalCamera());
    EXPECT_FALSE(a.FlashControl() || a.FocusControl() || a.Mirroring());
    EXPECT_EQ(Element<ui::StackPanel>("ZoomPanel")->Visibility(), ui::Visibility::Collapsed); // markup's
    EXPECT_EQ(Element("FlashSwitchButton")->Visibility(), ui::Visibility::Collapsed);
    // Neither count can be negative, so a sum of 0 means that neither call was made.
    EXPECT_EQ(CountOf(*external, "LockAsync") + CountOf(*external, "SetPresetAsync"), 0);
    EXPECT_EQ(a.GetCameraOrientation(), devices::SimpleOrientation::NotRotated);
}

TEST_F(CameraBringUp, ZoomSetUpShowsTheCamerasZoomWithoutSendingItBack) {
    // The capabilities come as a copy, which is changed and written back. This happens before
    // Launch because the page reads the zoom range when it brings the camera up.
    auto caps = rear->Capabilities();
    caps.Zoom.Min = 1.0f;
    caps.Zoom.Max = 8.0f;
    caps.Zoom.Step = 0.5f;
    caps.Zoom.Value = 1.5f;
    rear->SetCapabilities(caps);
    Launch();
    auto slider = Element<ui::Slider>("ZoomSlider");
    EXPECT_EQ(Element<ui::StackPanel>("ZoomPanel")->Visibility(), ui::Visibility::Visible);
    EXPECT_DOUBLE_EQ(slider->Minimum(), 1.0);
    EXPECT_DOUBLE_EQ(slider->Maximum(), 8.0);
    EXPECT_DOUBLE_EQ(slider->StepFrequency(), 0.5);
    EXPECT_DOUBLE_EQ(slider->Value(), 1.5);
    EXPECT_EQ(Element<ui::TextBlock>("ZoomValue")->Text(), "1.50x");
    // Setting up the slider changes its value, but that must not travel back to the camera as a
    // zoom request; the handler is off the slider meanwhile.
    EXPECT_EQ(CountOf(*rear, "ConfigureZoom"), 0);

    slider->Value(3.0); // the handler is back on the slider
    EXPECT_EQ(ArgumentsOf(*rear, "ConfigureZoom"), (std::vector<std::string>{"value=3 mode=2"}));
}

TEST_F(CameraBringUp, ACameraWithoutZoomCollapsesTheZoomPanel) {
    Launch();
    // The rear camera shows the panel first, so the collapse below is a real change and not just
    // the state the markup starts with.
    ASSERT_EQ(Element<ui::StackPanel>("ZoomPanel")->Visibility(), ui::Visibility::Visible);
    ASSERT_TRUE(Click("SwitchToFrontCameraButton")); // the front camera has no zoom
    EXPECT_EQ(Element<ui::StackPanel>("ZoomPanel")->Visibility(), ui::Visibility::Collapsed);
}

TEST_F(CameraBringUp, AFocusControlWithoutTheManualPresetIsNeitherLockedNorSet) {
    Launch();
    auto a = Access();
    // Set by hand so that the check below can tell an untouched flag from one the bring-up
    // cleared.
    a.AutoFocus() = true;
    front->ClearCalls();
    ASSERT_TRUE(Click("SwitchToFrontCameraButton"));
    EXPECT_TRUE(a.FocusControl());
    EXPECT_TRUE(a.AutoFocus());
    EXPECT_EQ(CountOf(*front, "LockAsync") + CountOf(*front, "SetPresetAsync"), 0);
    EXPECT_EQ(Element("FocusButton")->Visibility(), ui::Visibility::Visible);
}

TEST_F(CameraBringUp, ASwitchWhileRecordingFinishesTheVideoBeforeTheNewCamera) {
    Launch();
    // The take button records only in video mode, so the mode is switched first.
    ASSERT_TRUE(Click("SwitchCameraVideoButton"));
    ASSERT_TRUE(Click("TakeButton"));
    auto a = Access();
    ASSERT_TRUE(a.IsRecording());
    // Delivers 300,000 microseconds, or 0.3 seconds, of frames, so that the finished file has
    // content to measure.
    rear->EmitFramesUntil(rear->NowUs() + 300'000);
    ASSERT_TRUE(Click("SwitchToFrontCameraButton"));
    auto names = rear->CallNames();
    auto at = [&](const std::string& op) {
        // The position of the first call with this name; a name that does not occur gives the
        // length of the list.
        return std::find(names.begin(), names.end(), op) - names.begin();
    };
    EXPECT_LT(at("StopRecordAsync"), at("FinishRecordAsync"));
    EXPECT_LT(at("FinishRecordAsync"), at("StopPreviewAsync"));
    EXPECT_LT(at("StopPreviewAsync"), at("Close"));
    EXPECT_FALSE(a.IsRecording());
    EXPECT_TRUE(front->IsPreviewing());
    EXPECT_GT(std::filesystem::file_size(Videos() / "VEKVideo_20170304010509.mp4"), 1000u);
}

TEST_F(CameraBringUp, ASwitchKeepsTheDisplayRequestsBalanced) {
    Launch();
    // The launch made a request of its own; clearing the log leaves only those of the switch.
    Devices().ClearCallLog();
    ASSERT_TRUE(Click("SwitchToFrontCameraButton"));
    std::vector<std::string> requests;
    for (const auto& entry : Devices().CallLog()) {
        // rfind with position 0 can match only at the start, so this keeps the entries that begin
        // with the prefix.
        if (entry.rfind("DisplayRequest.", 0) == 0) {
            requests.push_back(entry);
        }
    }
    EXPECT_EQ(requests,
              (std::vector<std::string>{"DisplayRequest.RequestRelease", "DisplayRequest.RequestActive"}));
    // One request from the launch, minus one release, plus one new request leaves 1.
    EXPECT_EQ(Devices().DisplayRequestCount(), 1);
}

TEST_F(CameraBringUp, ASwitchAfterAMuteTakesTheNewPanel) {
    Launch();
    Mute();
    ASSERT_TRUE(Click("SwitchToFrontCameraButton"));
    EXPECT_TRUE(front->IsPreviewing());
    EXPECT_FALSE(rear->IsOpen());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(CameraBringUp, ADeniedSwitchLeavesTheOldCameraReleasedAndNoPreview) {
    Launch();
    // Denied only after the launch, so that the rear camera is really running when the switch has
    // to release it.
    hw::CameraRegistry::Instance().SetAccessDenied(true);
    ASSERT_TRUE(Click("SwitchToFrontCameraButton"));
    auto a = Access();
    EXPECT_FALSE(rear->IsOpen());
    EXPECT_FALSE(front->IsOpen());
    EXPECT_FALSE(a.IsInitialized());
    EXPECT_FALSE(a.IsPreviewing());
    // The request from the launch was released with the rear camera, and without a preview no new
    // one is made.
    EXPECT_EQ(Devices().DisplayRequestCount(), 0);
    EXPECT_TRUE(Errors().empty()) << "a denial is no failure";
}

TEST_F(CameraBringUp, AFailedBringUpStillRemovesTheFocusMarkerAndIsReported) {
    Launch();
    auto a = Access();
    // Puts a marker on the canvas by hand, without a tap. It has to be gone afterwards even though
    // the bring-up fails halfway.
    a.FocusCanvas()->Children().Append(std::make_shared<ui::Ellipse>());
    front->FailNext("InitializeAsync", ErrorKind::General);
    ASSERT_TRUE(Click("SwitchToFrontCameraButton"));
    EXPECT_EQ(a.FocusCanvas()->Children().Size(), 0u);
    EXPECT_FALSE(a.IsInitialized());
    EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(CameraBringUp, TwoQuickSwitchesEndOnTheLastPanelWithOneCameraOpen) {
    Launch();
    // Keeps the front camera's initialisation pending, so the second switch arrives while the
    // first is still under way.
    front->Hold("InitializeAsync");
    ASSERT_TRUE(Click("SwitchToFrontCameraButton"));
    ASSERT_TRUE(front->IsWaiting("InitializeAsync"));
    // Raised directly, so the test does not depend on whether this button is shown in the middle
    // of a switch.
    Element("SwitchToRearCameraButton")->Click.Raise(nullptr, ui::RoutedEventArgs());
    Pump();
    front->Release("InitializeAsync");
    Pump();
    auto a = Access();
    EXPECT_EQ(a.CurrentCamera(), media::Panel::Back);
    EXPECT_TRUE(rear->IsPreviewing());
    EXPECT_FALSE(front->IsOpen());
    EXPECT_EQ(a.MediaCapture()->VideoDeviceId(), "rear");
    // Both switches together must leave a single request; a release left out or made twice would
    // show as another number.
    EXPECT_EQ(Devices().DisplayRequestCount(), 1);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(CameraBringUp, ANewCameraKeepsItsOwnZoomWhateverTheOldSliderShowed) {
    auto rearCaps = rear->Capabilities();
    rearCaps.Zoom = {.Supported = true, .Min = 1.0f, .Max = 8.0f, .Step = 0.5f, .Value = 1.0f, .Modes = {2}};
    rear->SetCapabilities(rearCaps);
    auto frontCaps = front->Capabilities();
    frontCaps.Zoom = {.Supported = true, .Min = 1.0f, .Max = 2.0f, .Step = 0.1f, .Value = 1.2f, .Modes = {2}};
    front->SetCapabilities(frontCaps);
    Launch();
    auto slider = Element<ui::Slider>("ZoomSlider");
    // Leaves the slider at 6 while the next camera ends at 2. If the handler stayed on while the
    // range shrinks, the corrected value could be sent to the front camera and overwrite its own
    // 1.2.
    slider->SetValueFromUser(6.0); // beyond what the front camera reaches
    ASSERT_FLOAT_EQ(rear->Capabilities().Zoom.Value, 6.0f);

    ASSERT_TRUE(Click("SwitchToFrontCameraButton"));
    EXPECT_EQ(CountOf(*front, "ConfigureZoom"), 0)
        << ::testing::PrintToString(ArgumentsOf(*front, "ConfigureZoom"));
    EXPECT_FLOAT_EQ(front->Capabilities().Zoom.Value, 1.2f);
    // The camera stores a float, and 1.2f widened to double is about 1.20000005. Comparing with
    // the double 1.2 would fail.
    EXPECT_DOUBLE_EQ(slider->Value(), static_cast<double>(1.2f));
    EXPECT_DOUBLE_EQ(slider->Maximum(), 2.0);
    EXPECT_EQ(Element<ui::TextBlock>("ZoomValue")->Text(), "1.20x");

    slider->Value(1.5); // the handler is back on the slider
    EXPECT_EQ(ArgumentsOf(*front, "ConfigureZoom"), (std::vector<std::string>{"value=1.5 mode=2"}));
}
