// The torch button and the zoom slider acting on the current camera.
#include "AppFixture.h"
#include "support/ProcessRun.h"

using namespace VEK;
namespace ui = vek::ui;
namespace hw = vek::hardware;
using vek::foundation::ErrorKind;

namespace {
class TorchZoom : public PageFixture {
protected:
    void SetTorch(bool enabled, bool powerSupported) {
        // The whole set is read, changed and written back, so the camera's other capabilities keep
        // their values.
        auto caps = rear->Capabilities();
        caps.Torch.Enabled = enabled;
        caps.Torch.PowerSupported = powerSupported;
        rear->SetCapabilities(caps);
    }
    void SetZoomModes(std::vector<int> modes) {
        auto caps = rear->Capabilities();
        caps.Zoom.Modes = std::move(modes);
        rear->SetCapabilities(caps);
    }
    std::vector<std::string> TorchCalls() {
        std::vector<std::string> calls;
        for (const auto& call : rear->Calls()) {
            // rfind with position 0 tests for a prefix, which catches the on/off call and the
            // power call alike, in the order they were made.
            if (call.Operation.rfind("SetTorch", 0) == 0) {
                calls.push_back(call.Operation + " " + call.Arguments);
            }
        }
        return calls;
    }
    std::shared_ptr<ui::Slider> Slider() { return Element<ui::Slider>("ZoomSlider"); }
    std::string ZoomText() { return Element<ui::TextBlock>("ZoomValue")->Text(); }
};
} // namespace

// Order matters in the expected calls: the torch is enabled first and then set to full power, if
// the camera supports power. Turning it off sends no power call. The icon is the opposite of the
// new state: "off" once the torch burns.
TEST_F(TorchZoom, ThePressSwitchesTheTorchAndPowersItOnlyWhenTurningItOn) {
    const struct {
        bool enabled, powerSupported;
        std::vector<std::string> calls;
        const char* icon;
    } table[] = {
        {false,
         true,
         {"SetTorchEnabled true", "SetTorchPowerPercent 100"},
         "/Assets/Buttons/flash_off_white.png"},
        {false, false, {"SetTorchEnabled true"}, "/Assets/Buttons/flash_off_white.png"},
        {true, true, {"SetTorchEnabled false"}, "/Assets/Buttons/flash_on_white.png"},
    };
    Launch();
    for (const auto& row : table) {
        // The state is set on the camera behind the page's back. The first row leaves the torch on
        // and the second starts with it off again, so a page that kept its own flag would send the
        // wrong call.
        SetTorch(row.enabled, row.powerSupported);
        rear->ClearCalls();
        ASSERT_TRUE(Click("FlashSwitchButton"));
        EXPECT_EQ(TorchCalls(), row.calls) << row.enabled << row.powerSupported;
        EXPECT_EQ(rear->Capabilities().Torch.Enabled, !row.enabled);
        EXPECT_EQ(Icon("FlashSwitchImage"), row.icon);
    }
}

TEST_F(TorchZoom, SmoothWinsAnywhereElseTheFirstModeElseAuto) {
    // {1, 2} picks 2 although it is not first, {1, 0} has no 2 and picks its first entry, and an
    // empty list falls back to 0. The values differ from row to row, so each assignment really
    // changes the slider.
    const struct {
        std::vector<int> modes;
        double value;
        const char* sent;
    } table[] = {{{1, 2}, 1.5, "value=1.5 mode=2"},
                 {{1, 0}, 2.5, "value=2.5 mode=1"},
                 {{0}, 3.5, "value=3.5 mode=0"},
                 {{}, 2.0, "value=2 mode=0"}};
    Launch();
    for (const auto& row : table) {
        SetZoomModes(row.modes);
        rear->ClearCalls();
        Slider()->Value(row.value);
        EXPECT_EQ(ArgumentsOf(*rear, "ConfigureZoom"), (std::vector<std::string>{row.sent}));
    }
}

TEST_F(TorchZoom, TheTextShowsTheFloatSentToTheCameraWithTwoDecimals) {
    const struct {
        double value;
        const char* sent;
        const char* text;
    } table[] = {{2.0, "value=2 mode=2", "2.00x"}, {1.234, "value=1.234 mode=2", "1.23x"}};
    Launch();
    for (const auto& row : table) {
        rear->ClearCalls();
        Slider()->Value(row.value);
        EXPECT_EQ(ArgumentsOf(*rear, "ConfigureZoom"), (std::vector<std::string>{row.sent}));
        EXPECT_EQ(ZoomText(), row.text);
    }
}

TEST_F(TorchZoom, AValueChangeFromAnythingButASliderChangesNothing) {
    Launch();
    rear->ClearCalls();
    auto other = std::make_shared<ui::Button>();
    // The handler goes by the sender, so the new value 3.0 in the arguments must reach neither the
    // camera nor the text.
    Slider()->ValueChanged.Raise(other.get(), ui::RangeBaseValueChangedEventArgs(1.0, 3.0));
    EXPECT_TRUE(rear->Calls().empty());
    EXPECT_EQ(ZoomText(), "1.00x");
}

TEST_F(TorchZoom, WithoutACameraOrItsFeatureBothControlsDoNothing) {
    auto external = hw::SimulatedCamera::DefaultConfig("external");
    external.Capabilities.Torch = {};
    external.Capabilities.Zoom = {};
    auto camera = std::make_shared<hw::SimulatedCamera>(external);
    hw::CameraRegistry::Instance().SetCameras({camera, rear}); // no front camera: the first one stands in
    Launch();
    // The external camera inherits the rear camera's torch flag, so the button stays on offer.
    ASSERT_TRUE(Click("SwitchToFrontCameraButton"));
    ASSERT_TRUE(camera->IsPreviewing());
    ASSERT_EQ(Element("FlashSwitchButton")->Visibility(), ui::Visibility::Visible);
    // The button is visible here, so it is the handler that has to check the current camera for a
    // torch.
    ASSERT_TRUE(Click("FlashSwitchButton"));
    Slider()->Value(2.5);
    EXPECT_EQ(CountOf(*camera, "SetTorchEnabled"), 0);
    EXPECT_EQ(CountOf(*camera, "ConfigureZoom"), 0);

    // From here on there is no current camera at all, and press and slider must pass quietly,
    // without a report.
    camera->RaiseFailed(1, "unplugged");
    Pump();
    ASSERT_TRUE(Click("FlashSwitchButton"));
    Slider()->Value(3.0);
    EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
}

TEST_F(TorchZoom, AFailedPlatformCallKeepsTheOldStateAndIsReportedNotThrownAtTheUser) {
    Launch();
    auto icon = Icon("FlashSwitchImage");
    rear->FailNext("SetTorchEnabled", ErrorKind::General);
    EXPECT_NO_THROW(Click("FlashSwitchButton"));
    // The icon may change only after the camera has accepted the call; it would otherwise show a
    // state that the torch does not have.
    EXPECT_EQ(Icon("FlashSwitchImage"), icon);

    rear->FailNext("ConfigureZoom", ErrorKind::General);
    EXPECT_NO_THROW(Slider()->SetValueFromUser(2.0));
    // The slider has moved to 2.0, but the text stays with the zoom the camera last accepted.
    EXPECT_EQ(ZoomText(), "1.00x");
    EXPECT_EQ(Errors().size(), 2u);
}

TEST_F(TorchZoom, AZoomStepOf0IsContinuous) {
    auto caps = rear->Capabilities();
    caps.Zoom.Min = 1.0f;
    caps.Zoom.Max = 4.0f;
    caps.Zoom.Step = 0.0f;
    caps.Zoom.Value = 1.0f;
    // Set before the launch, so that the bring-up itself has to cope with a step of 0. The checks
    // for the preview and the visible panel show that it got through.
    rear->SetCapabilities(caps);
    Launch();
    EXPECT_TRUE(Access().IsPreviewing());
    EXPECT_EQ(Element<ui::StackPanel>("ZoomPanel")->Visibility(), ui::Visibility::Visible);
    rear->ClearCalls();
    Slider()->SetValueFromUser(2.37); // no step to snap to
    EXPECT_EQ(ArgumentsOf(*rear, "ConfigureZoom"), (std::vector<std::string>{"value=2.37 mode=2"}));
    EXPECT_EQ(ZoomText(), "2.37x");
    EXPECT_TRUE(Errors().empty()) << ::testing::PrintToString(Errors());
}

TEST_F(TorchZoom, TheZoomTextUsesTheUsersDecimalSeparator) {
    // A German locale of the test's own, built from the system's locale sources.
    auto dir = home.Path() / "locale";
    std::filesystem::create_directories(dir);
    // The -c option makes localedef write its output even when it has warnings, so success is
    // judged by the result on disk.
    vek::testsupport::Run({"localedef", "-c", "-i", "de_DE", "-f", "UTF-8", (dir / "de_DE.UTF-8").string()});
    if (!std::filesystem::exists(dir / "de_DE.UTF-8")) {
        GTEST_SKIP() << "localedef could not build a de_DE locale (is the locales package installed?)";
    }
    // Both variables must be set before the child process and the launch below, since each picks
    // up its locale from the environment.
    ScopedVariable locpath("LOCPATH", dir.string());
    ScopedVariable all("LC_ALL", "de_DE.UTF-8");
    // The separator as the system's own reader of that locale states it.
    auto stated = vek::testsupport::Run({"locale", "decimal_point"});
    // The output ends in a line break, and a fallback to the C locale would give a point instead
    // of the comma.
    ASSERT_EQ(stated.Output, ",\n") << "the locale was not taken";

    Launch();
    EXPECT_EQ(ZoomText(), "1,00x") << "the camera's own zoom at the bring-up";
    Slider()->Value(1.5);
    EXPECT_EQ(ZoomText(), "1,50x");
    Slider()->Value(2.345);
    // As a float 2.345 is about 2.34500003, just above the midpoint, so two decimals round it up
    // to 2,35.
    EXPECT_EQ(ZoomText(), "2,35x");
}
