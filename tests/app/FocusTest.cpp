// Manual and automatic focus, and tap-to-focus with its blinking marker.
#include "AppFixture.h"

using namespace VEK;
namespace ui = vek::ui;
namespace hw = vek::hardware;
using vek::foundation::ErrorKind;
using vek::foundation::Point;

namespace {
// Drives focus the way a user does, with the focus button and taps on the preview, and checks both
// sides of the result: the calls the simulated rear camera recorded, and the ring elements on the
// page's focus canvas. StartInAutoFocus is the usual start and leaves an empty call log behind, so
// a test can compare the exact list of calls its taps caused. SetFocus changes what the camera
// reports between two steps. Hold and Release on a camera call stretch a focus in time, so that
// its blinking can be observed.
class Focus : public PageFixture {
protected:
    // Started in manual focus (the rear camera offers it); a click switches to automatic focus.
    void StartInAutoFocus() {
        Launch();
        // A failed ASSERT leaves just this helper, not the calling test, which then runs on from a
        // wrong state with the failure already recorded.
        ASSERT_TRUE(Click("FocusButton"));
        ASSERT_TRUE(Access().AutoFocus());
        // Drops the calls made by the launch and by the button, so that later comparisons see the
        // taps alone.
        rear->ClearCalls();
    }
    // A tap on the preview at this point of the preview element.
    void Tap(Point inPreview = {180, 300}) {
        // The point is relative to the preview, while the host expects window coordinates, hence
        // the added layout origin.
        auto rect = Access().PreviewControl()->LayoutRect();
        host->Tap({rect.X + inPreview.X, rect.Y + inPreview.Y});
        Pump();
    }
    // A canvas child that is not an ellipse would be entered as a null pointer and not skipped, so
    // the size of the result counts the canvas's children of whatever type.
    std::vector<std::shared_ptr<ui::Ellipse>> Markers() {
        std::vector<std::shared_ptr<ui::Ellipse>> markers;
        auto& children = Access().FocusCanvas()->Children();
        for (uint32_t i = 0; i < children.Size(); ++i) {
            markers.push_back(std::dynamic_pointer_cast<ui::Ellipse>(children.GetAt(i)));
        }
        return markers;
    }
    // Expects a marker whose stroke is a solid brush, because the result of the cast is used at
    // once.
    static ui::Color StrokeOf(const std::shared_ptr<ui::Ellipse>& marker) {
        return std::dynamic_pointer_cast<ui::SolidColorBrush>(marker->Stroke())->Color();
    }
    // The callback edits a copy of the camera's capabilities and the whole copy is written back,
    // so the values it does not touch stay as they were.
    void SetFocus(std::function<void(hw::CameraCapabilities&)> change) {
        auto caps = rear->Capabilities();
        change(caps);
        rear->SetCapabilities(caps);
    }
};
} // namespace

TEST_F(Focus, InManualFocusATapOnlyClosesTheTimerPanel) {
    Launch();
    ASSERT_TRUE(Click("TimerButton"));
    // Cleared after the panel was opened, so the empty log below speaks for the tap alone.
    rear->ClearCalls();
    Tap();
    EXPECT_EQ(Element<ui::StackPanel>("TimerPanel")->Visibility(), ui::Visibility::Collapsed);
    EXPECT_TRUE(Markers().empty());
    EXPECT_TRUE(rear->Calls().empty());
    EXPECT_FALSE(Access().FlashTimer());
}

TEST_F(Focus, ACameraWithoutFocusRegionsIgnoresTapsAlsoInAutomaticFocus) {
    // Each row rules regions out by one field alone: the first by the flag, with a count of 1, the
    // second by a count of 0, with the flag set.
    const hw::RegionsOfInterestCapabilities table[] = {{false, 1}, {true, 0}};
    for (const auto& regions : table) {
        // GoogleTest calls SetUp once per test, not once per row, so the loop renews the fixture
        // itself. Ending on SetUp keeps the pairs even: GoogleTest's own TearDown closes the last
        // one.
        TearDown();
        SetUp();
        StartInAutoFocus();
        SetFocus([&](hw::CameraCapabilities& c) { c.RegionsOfInterest = regions; });
        Tap();
        EXPECT_TRUE(Markers().empty());
        EXPECT_TRUE(rear->Calls().empty());
    }
}

TEST_F(Focus, WithoutAPreviewATapIsIgnored) {
    // Fails the preview start alone: the capture object still comes into being, which gives the
    // state asserted below, a camera without a preview.
    rear->FailNext("StartPreviewAsync", ErrorKind::General);
    Launch();
    auto a = Access();
    ASSERT_TRUE(a.MediaCapture() && !a.IsPreviewing());
    auto focusButton = Element("FocusButton");
    // Raises the event itself, so the handler runs whatever state the button is in without a
    // preview.
    focusButton->Click.Raise(focusButton.get(), ui::RoutedEventArgs());
    Pump();
    ASSERT_TRUE(a.AutoFocus());
    rear->ClearCalls();
    a.PreviewControl()->RaiseTapped({100, 100});
    Pump();
    EXPECT_TRUE(Markers().empty());
    EXPECT_TRUE(rear->Calls().empty());
}

TEST_F(Focus, TheFirstTapShowsABlinkingCyanRingAndSendsTheLockedRegionThenTurnsWhite) {
    StartInAutoFocus();
    auto a = Access();
    // Keeps the focus unfinished. Otherwise the Pump inside Tap could complete it, and the ring
    // would be white before its blinking was checked.
    rear->Hold("FocusAsync");
    Tap({180, 300});
    auto markers = Markers();
    ASSERT_EQ(markers.size(), 1u);
    auto ring = markers[0];
    EXPECT_EQ(ring->Width(), 80.0);
    EXPECT_EQ(ring->Height(), 80.0);
    // The ring is centred on the tap: 180 - 80 / 2 = 140 from the left and 300 - 80 / 2 = 260 from
    // the top.
    EXPECT_EQ(ring->Margin().Left, 140.0);
    EXPECT_EQ(ring->Margin().Top, 260.0);
    EXPECT_EQ(ring->StrokeThickness(), 2.0);
    EXPECT_FALSE(ring->Fill());
    EXPECT_EQ(StrokeOf(ring), ui::Colors::Cyan());
    ASSERT_TRUE(a.FlashTimer() && a.FlashTimer()->IsEnabled());

    // The canvas blinks every 100 ms while the camera focuses.
    Advance(100);
    EXPECT_EQ(a.FocusCanvas()->Visibility(), ui::Visibility::Collapsed);
    Advance(100);
    EXPECT_EQ(a.FocusCanvas()->Visibility(), ui::Visibility::Visible);

    // One region, a quarter of the window's shorter side around the tap, locked. Worked out by
    // hand: a 360 x 640 portrait window whose preview element fills it shows the 1280 x 720
    // stream turned, with no bars: P = (0, 0, 360, 640). The 90 x 90 square's corner (135, 255)
    // turns to (255, 360 - 135 = 225) in the frame's 640 x 360.
    ASSERT_EQ(vek::ui::Window::Current()->Bounds(), vek::foundation::Rect(0, 0, 360, 640));
    ASSERT_EQ(a.PreviewControl()->LayoutRect(), vek::foundation::Rect(0, 0, 360, 640));
    ASSERT_EQ(a.DisplayOrientation(), vek::devices::DisplayOrientations::Portrait);
    auto regions = rear->Regions();
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_TRUE(rear->RegionsLocked());
    EXPECT_TRUE(regions[0].AutoFocusEnabled && regions[0].BoundsNormalized);
    EXPECT_EQ(regions[0].Type, 0);
    EXPECT_EQ(regions[0].Weight, 100u);
    EXPECT_FLOAT_EQ(regions[0].X, 255.0f / 640); // 0.3984375
    EXPECT_FLOAT_EQ(regions[0].Y, 225.0f / 360); // 0.625
    // The same 90 units give two different fractions, since width and height are each divided by
    // their own side of the frame: 90 / 640 = 0.140625 and 90 / 360 = 0.25.
    EXPECT_FLOAT_EQ(regions[0].Width, 90.0f / 640);
    EXPECT_FLOAT_EQ(regions[0].Height, 90.0f / 360);

    Advance(100); // hidden when the focus ends: it must be shown again
    rear->Release("FocusAsync");
    Pump();
    EXPECT_FALSE(a.FlashTimer()->IsEnabled());
    EXPECT_EQ(a.FocusCanvas()->Visibility(), ui::Visibility::Visible);
    // This is the pointer taken before the focus ended, so the check shows that the ring on the
    // canvas is recoloured and not replaced by a white one.
    EXPECT_EQ(StrokeOf(ring), ui::Colors::White());
    EXPECT_EQ(Markers().size(), 1u);
}

TEST_F(Focus, TapsAlternateBetweenFocusingARegionAndRefocusingTheWholeFrame) {
    StartInAutoFocus();
    const std::vector<std::vector<std::string>> expected = {
        {"ConfigureFocus", "SetRegionsAsync", "FocusAsync"},
        {"ClearRegionsAsync", "FocusAsync"},
        {"ConfigureFocus", "SetRegionsAsync", "FocusAsync"},
    };
    // The log is emptied before each tap, so a row lists one tap's calls in order. The page's
    // state is carried from row to row, which is what makes the taps alternate.
    for (size_t i = 0; i < expected.size(); ++i) {
        rear->ClearCalls();
        // The taps land at x = 100, 120 and 140: the second one unfocuses although it hits a new
        // spot.
        Tap({100.0f + 20.0f * i, 200});
        EXPECT_EQ(rear->CallNames(), expected[i]) << "tap " << i + 1;
        EXPECT_EQ(Markers().size(), 1u);
    }
}

TEST_F(Focus, ATapWhileTheLensSearchesUnfocuses) {
    StartInAutoFocus();
    // No tap came before, so the page itself has not focused yet. The state reported by the camera
    // is enough to send this first tap down the unfocusing branch.
    SetFocus([](hw::CameraCapabilities& c) { c.Focus.State = 2; });
    Tap();
    EXPECT_EQ(rear->CallNames(), (std::vector<std::string>{"ClearRegionsAsync", "FocusAsync"}));
}

TEST_F(Focus, TheFocusModeAndRangeComeFromWhatTheCameraLists) {
    const struct {
        std::vector<int> modes, ranges;
        const char* configured;
    } table[] = {
        {{1, 2}, {1, 0}, "mode=1 range=0"}, // Single and FullRange preferred wherever they stand
        {{2, 3}, {1, 2}, "mode=2 range=1"}, // else the first listed
        {{}, {}, "mode=0 range=0"},         // nothing listed: Auto, FullRange
    };
    for (const auto& row : table) {
        // A new page makes each row's tap a first tap. On one shared page the second row's tap
        // would clear the regions, and ConfigureFocus would not be called.
        TearDown();
        SetUp();
        StartInAutoFocus();
        // The lists change after the page has started, so the expected arguments also show that
        // they are read at the tap and not remembered from the start.
        SetFocus([&](hw::CameraCapabilities& c) {
            c.Focus.Modes = row.modes;
            c.Focus.Ranges = row.ranges;
        });
        Tap();
        // Comparing the whole vector also checks that the focus was configured exactly once.
        EXPECT_EQ(ArgumentsOf(*rear, "ConfigureFocus"), (std::vector<std::string>{row.configured}));
    }
}

TEST_F(Focus, TheFocusButtonSwitchesByTheCamerasPreset) {
    StartInAutoFocus();
    auto a = Access();
    EXPECT_EQ(Icon("FocusButtonImage"), "/Assets/Buttons/center_focus_strong_white.png");
    Tap();
    ASSERT_EQ(Markers().size(), 1u);

    rear->ClearCalls();
    ASSERT_TRUE(Click("FocusButton")); // AutoNormal: back to manual, the marker goes
    EXPECT_EQ(rear->CallNames(), (std::vector<std::string>{"LockAsync", "SetPresetAsync"}));
    EXPECT_EQ(ArgumentsOf(*rear, "SetPresetAsync"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(Icon("FocusButtonImage"), "/Assets/Buttons/center_focus_weak_white.png");
    EXPECT_TRUE(Markers().empty());
    EXPECT_FALSE(a.AutoFocus());

    // The switch to manual emptied the canvas, so a marker is put in by hand to show that the way
    // back to automatic does not clear it.
    a.FocusCanvas()->Children().Append(std::make_shared<ui::Ellipse>());
    rear->ClearCalls();
    ASSERT_TRUE(Click("FocusButton")); // Manual: to automatic, a marker stays
    EXPECT_EQ(rear->CallNames(), (std::vector<std::string>{"UnlockAsync", "SetPresetAsync"}));
    EXPECT_EQ(ArgumentsOf(*rear, "SetPresetAsync"), (std::vector<std::string>{"3"}));
    EXPECT_EQ(Markers().size(), 1u);
    EXPECT_TRUE(a.AutoFocus());
}

TEST_F(Focus, TwoQuickTapsEndWithNoBlinkAndOnlyTheSecondRingWhite) {
    StartInAutoFocus();
    auto a = Access();
    rear->Hold("FocusAsync");
    Tap({100, 100});
    // Kept because the second tap puts another timer in its place. Both need checking: a first
    // timer left running would go on toggling the canvas under the second ring.
    auto firstTimer = a.FlashTimer();
    Tap({200, 400}); // the first is still focusing: this one unfocuses
    auto secondTimer = a.FlashTimer();
    ASSERT_NE(firstTimer, secondTimer);
    rear->Release("FocusAsync");
    // One full blink interval after the focus ended: a timer still running would tick here and
    // hide the canvas.
    Advance(100);
    Pump();
    EXPECT_FALSE(firstTimer->IsEnabled());
    EXPECT_FALSE(secondTimer->IsEnabled());
    EXPECT_EQ(a.FocusCanvas()->Visibility(), ui::Visibility::Visible);
    auto markers = Markers();
    ASSERT_EQ(markers.size(), 1u);
    // The remaining ring belongs to the second tap: 200 - 80 / 2 = 160. The first ring would have
    // stood at 100 - 40 = 60.
    EXPECT_EQ(markers[0]->Margin().Left, 160.0);
    EXPECT_EQ(StrokeOf(markers[0]), ui::Colors::White());
}

TEST_F(Focus, AFocusedRegionSurvivesAModeRoundTrip) {
    StartInAutoFocus();
    Tap();
    ASSERT_TRUE(Access().IsFocused());
    ASSERT_TRUE(Click("FocusButton"));
    ASSERT_TRUE(Click("FocusButton"));
    rear->ClearCalls();
    Tap();
    // The two clicks return to automatic focus without resetting the focused state, so this tap
    // counts as the second one and unfocuses.
    EXPECT_EQ(rear->CallNames(), (std::vector<std::string>{"ClearRegionsAsync", "FocusAsync"}));
}

TEST_F(Focus, WithoutAPictureAreaTheTapFocusesTheWholeFrame) {
    StartInAutoFocus();
    auto a = Access();
    ui::Window::Current()->SetSize({0.5f, 0.5f}); // the preview element has no size
    a.PreviewControl()->RaiseTapped({0.25f, 0.25f});
    Pump();
    // Without a picture area no region can be computed, so neither ConfigureFocus nor
    // SetRegionsAsync appears, yet the page counts as focused afterwards.
    EXPECT_EQ(rear->CallNames(), (std::vector<std::string>{"FocusAsync"}));
    EXPECT_TRUE(a.IsFocused());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(Focus, AFailedFocusStopsTheBlinkAndIsReported) {
    StartInAutoFocus();
    auto a = Access();
    // Nothing is held here, so the failure arrives during the Pump inside Tap, and the checks
    // below see the state after it was handled.
    rear->FailNext("FocusAsync", ErrorKind::General);
    Tap();
    ASSERT_TRUE(a.FlashTimer());
    EXPECT_FALSE(a.FlashTimer()->IsEnabled());
    // A blink can stop in its hidden half, so the failure path too has to leave the canvas
    // visible.
    EXPECT_EQ(a.FocusCanvas()->Visibility(), ui::Visibility::Visible);
    EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(Focus, WithoutACameraTapsAndTheFocusButtonDoNothing) {
    StartInAutoFocus();
    rear->RaiseFailed(1, "unplugged");
    Pump();
    Tap();
    ASSERT_TRUE(Click("FocusButton"));
    EXPECT_TRUE(Markers().empty());
    // The button still accepts the click, but its handler leaves the mode alone when there is no
    // camera to switch.
    EXPECT_TRUE(Access().AutoFocus());
    EXPECT_TRUE(Errors().empty());
}
