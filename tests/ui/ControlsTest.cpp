/*
 * Tests how buttons, radio buttons and sliders react to clicks, values and taps. The simpler tests
 * call the control directly, through PerformClick or SetValueFromUser. The tap tests put a tree
 * into the current window, give the window a size so that positions are known, and send points in
 * window coordinates through the host, which finds the element drawn there. Handlers write into
 * local variables, which the checks then compare with hand-computed positions, including those
 * inside turned and mirrored elements.
 */
#include "UiFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Ellipse.h"
#include "platform/ui/Grid.h"
#include "platform/ui/RadioButton.h"
#include "platform/ui/Slider.h"
#include "platform/ui/StackPanel.h"
#include "platform/ui/Window.h"

#include <cmath>
#include <vector>

namespace vek::ui {
namespace {

class ControlsTest : public testing::UiFixture {};

TEST_F(ControlsTest, AClickActsOnlyOnAVisibleEnabledButtonInAVisibleEnabledTree) {
    struct Case {
        const char* what;
        bool buttonVisible, buttonEnabled, parentVisible, parentEnabled;
        bool clicks;
    };
    // The two parent flags act on different ancestors: parentVisible on the panel around the
    // button, parentEnabled on the outer button that holds the panel. The last row therefore shows
    // that a disabled state reaches down through the panel in between.
    const Case cases[] = {
        {"visible and enabled", true, true, true, true, true},
        {"collapsed", false, true, true, true, false},
        {"disabled", true, false, true, true, false},
        {"inside a collapsed panel", true, true, false, true, false},
        {"inside a disabled button", true, true, true, false, false},
    };
    for (const auto& c : cases) {
        // The tree is built anew for each row, so neither flags nor handlers carry over from the
        // row before.
        auto outer = std::make_shared<Button>(); // a control holding a panel holding the button
        auto panel = std::make_shared<StackPanel>();
        auto button = std::make_shared<Button>();
        outer->Content(panel);
        panel->Children().Append(button);
        button->Visibility(c.buttonVisible ? Visibility::Visible : Visibility::Collapsed);
        button->IsEnabled(c.buttonEnabled);
        panel->Visibility(c.parentVisible ? Visibility::Visible : Visibility::Collapsed);
        outer->IsEnabled(c.parentEnabled);
        int clicks = 0;
        DependencyObject* sender = nullptr;
        button->Click.Add([&](DependencyObject* s, const RoutedEventArgs&) {
            ++clicks;
            sender = s;
        });
        // The return value says whether the click took place, and it has to agree with the number
        // of times the event was raised.
        EXPECT_EQ(button->PerformClick(), c.clicks) << c.what;
        EXPECT_EQ(clicks, c.clicks ? 1 : 0) << c.what;
        EXPECT_EQ(sender, c.clicks ? button.get() : nullptr) << c.what;
    }
}

TEST_F(ControlsTest, ARadioButtonClickChecksItAndUnchecksOnlyItsGroupThenRaisesClick) {
    auto root = std::make_shared<Grid>();
    auto panelA = std::make_shared<StackPanel>();
    auto panelB = std::make_shared<StackPanel>();
    root->Children().Append(panelA);
    root->Children().Append(panelB);
    // Each radio button is added to its panel at once, because an unnamed one takes its group from
    // its siblings.
    auto make = [](StackPanel& panel, std::string group) {
        auto radio = std::make_shared<RadioButton>();
        radio->GroupName(std::move(group));
        panel.Children().Append(radio);
        return radio;
    };
    auto named1 = make(*panelA, "Timer");
    auto named2 = make(*panelB, "Timer"); // same name elsewhere under the root: same group
    auto loose1 = make(*panelA, "");      // no name: grouped with its unnamed siblings only
    auto loose2 = make(*panelA, "");
    auto looseElsewhere = make(*panelB, "");
    named1->IsChecked(true);
    loose1->IsChecked(true);
    looseElsewhere->IsChecked(true);

    // Filled in by the handler, which proves the order: the button must already be checked when
    // Click is raised, not only after PerformClick returns.
    bool checkedWhenClicked = false;
    named2->Click.Add(
        [&](DependencyObject*, const RoutedEventArgs&) { checkedWhenClicked = named2->IsChecked(); });
    EXPECT_TRUE(named2->PerformClick());
    EXPECT_TRUE(checkedWhenClicked);
    // named1 sits in the other panel but shares the name "Timer", so it is unchecked. loose1
    // belongs to another group and stays checked.
    EXPECT_FALSE(named1->IsChecked());
    EXPECT_TRUE(loose1->IsChecked());

    // The unnamed group ends at the panel: loose1 beside it loses its check, while looseElsewhere
    // in panelB keeps it, as does the named group.
    EXPECT_TRUE(loose2->PerformClick());
    EXPECT_FALSE(loose1->IsChecked());
    EXPECT_TRUE(looseElsewhere->IsChecked());
    EXPECT_TRUE(named2->IsChecked());

    EXPECT_TRUE(named2->PerformClick()); // clicking the checked one keeps it checked
    EXPECT_TRUE(named2->IsChecked());
}

TEST_F(ControlsTest, ASliderKeepsItsValueInRangeAndRaisesValueChangedOnlyOnChange) {
    auto slider = std::make_shared<Slider>();
    std::vector<std::pair<double, double>> changes;
    // The handler is added before the limits are set, so the change that Minimum causes is
    // recorded as well.
    slider->ValueChanged.Add([&](DependencyObject* sender, const RangeBaseValueChangedEventArgs& e) {
        EXPECT_EQ(sender, slider.get());
        changes.emplace_back(e.OldValue, e.NewValue);
    });
    slider->Minimum(1); // the value 0 is pulled up to 1
    slider->Maximum(4);
    struct Case {
        double set;
        double expected;
    };
    const Case cases[] = {{2.5, 2.5}, {10, 4}, {4, 4}, {-3, 1}, {1.234, 1.234}};
    for (const auto& c : cases) {
        slider->Value(c.set);
        EXPECT_DOUBLE_EQ(slider->Value(), c.expected) << c.set;
    }
    // The first pair comes from Minimum(1) and the others from the table. Setting 10 is cut to 4
    // and gives {2.5, 4}; setting 4 next changes nothing and leaves no pair; -3 is raised to 1.
    // Maximum(4) leaves no pair either, since the value 1 is already within it.
    const std::vector<std::pair<double, double>> expected = {{0, 1}, {1, 2.5}, {2.5, 4}, {4, 1}, {1, 1.234}};
    EXPECT_EQ(changes, expected);

    slider->Maximum(0.5); // below the minimum: taken as the minimum
    EXPECT_DOUBLE_EQ(slider->Maximum(), 1);
    // With both limits at 1, the value 1.234 has to come down to 1 as well.
    EXPECT_DOUBLE_EQ(slider->Value(), 1);
    // NaN is neither above nor below a limit, so it cannot be clamped and is refused with an
    // error.
    EXPECT_THROW(slider->Value(std::nan("")), foundation::PlatformError);
}

TEST_F(ControlsTest, UserInputOnASliderSnapsToTheStep) {
    auto slider = std::make_shared<Slider>();
    slider->Minimum(1);
    slider->Maximum(4);
    slider->StepFrequency(0.5);
    // With steps of 0.5 from the minimum 1, the value 2.3 lies between 2 and 2.5 and is nearer to
    // 2.5.
    slider->SetValueFromUser(2.3);
    EXPECT_DOUBLE_EQ(slider->Value(), 2.5);
    // Input beyond the end stops at the maximum, 4.
    slider->SetValueFromUser(9);
    EXPECT_DOUBLE_EQ(slider->Value(), 4);
}

TEST_F(ControlsTest, ATapClicksTheButtonUnderItAndOtherwiseRaisesTappedWithAPositionRelativeToTheElement) {
    auto root = std::make_shared<Grid>();
    auto preview = std::make_shared<Grid>();
    // The brush gives the empty grid a surface that a tap can hit. The canvas above it has no
    // background and lets taps through.
    preview->Background(std::make_shared<SolidColorBrush>(Colors::Black()));
    preview->Margin(foundation::Thickness{0, 100, 0, 0});
    auto button = std::make_shared<Button>();
    button->Width(50);
    button->Height(50);
    // A canvas over the preview holding a ring: taps pass through the canvas and the ring's middle.
    auto canvas = std::make_shared<Canvas>();
    auto ring = std::make_shared<Ellipse>();
    ring->Width(80);
    ring->Height(80);
    ring->StrokeThickness(2);
    ring->Stroke(std::make_shared<SolidColorBrush>(Colors::Cyan()));
    ring->Margin(foundation::Thickness{60, 90, 0, 0}); // centred on (100, 130)
    canvas->Children().Append(ring);
    // Later children lie above earlier ones, so this order puts the canvas over the preview and
    // the button on top of both.
    root->Children().Append(preview);
    root->Children().Append(canvas);
    root->Children().Append(button);
    Window::Current()->Content(root);
    Window::Current()->SetSize(foundation::Size(200, 400));

    int clicks = 0;
    button->Click.Add([&](DependencyObject*, const RoutedEventArgs&) { ++clicks; });
    foundation::Point tapped;
    preview->Tapped.Add([&](DependencyObject* sender, const TappedRoutedEventArgs& e) {
        tapped = e.GetPosition(static_cast<UIElement*>(sender));
    });
    // The button sits at the left, vertically centred: (0, 175) .. (50, 225).
    EXPECT_TRUE(host->Tap(foundation::Point(10, 200)));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(host->Tap(foundation::Point(150, 130)));
    // The preview begins 100 below the window's top, so y 130 in the window is 30 in the preview.
    EXPECT_EQ(tapped, foundation::Point(150, 30));
    EXPECT_FALSE(host->Tap(foundation::Point(150, 50))); // above the preview: nothing there
    EXPECT_TRUE(host->Tap(foundation::Point(100, 130))); // the ring's middle
    EXPECT_EQ(tapped, foundation::Point(100, 30));
    int ringTaps = 0;
    ring->Tapped.Add([&](DependencyObject*, const TappedRoutedEventArgs&) { ++ringTaps; });
    // The ring reaches from x 60 to 140 at this height and its stroke is 2 wide, so 139 lies in
    // the band 138..140.
    EXPECT_TRUE(host->Tap(foundation::Point(139, 130))); // on the stroke
    EXPECT_EQ(ringTaps, 1);
    // Unchanged from the tap before: the ring took this one, and the preview is not among its
    // ancestors, so its handler did not run.
    EXPECT_EQ(tapped, foundation::Point(100, 30));

    preview->FlowDirection(FlowDirection::RightToLeft); // a mirrored picture: still from the top left
    EXPECT_TRUE(host->Tap(foundation::Point(150, 130)));
    // Measured from a mirrored origin at the right edge, x would be 200 - 150 = 50; the result has
    // to stay 150.
    EXPECT_EQ(tapped, foundation::Point(150, 30));
}

TEST_F(ControlsTest, ATurnedElementIsDrawnAndTakesTapsAboutItsRenderTransformOrigin) {
    // A 100 x 20 button at the window's top left, turned a quarter clockwise.
    struct Case {
        // Given as a fraction of the element's size: (0.5, 0.5) of 100 x 20 is the pivot (50, 10).
        foundation::Point origin;
        foundation::Point pivot;        // in the window
        foundation::Point insideDrawn;  // on the turned button, off its upright place
        foundation::Point outsideDrawn; // on its upright place only
    };
    // A quarter turn clockwise moves an offset (x, y) from the pivot to (-y, x). In the first row
    // the tap at (50, 50) is (0, 40) from the pivot, which was (40, 0) before the turn, the point
    // (90, 10) of the upright button. The second row's tap at (-10, 50) goes back to (50, 10) in
    // the same way.
    const Case table[] = {
        // About its centre (50, 10): the drawn button spans x 40..60, y -40..60.
        {{0.5, 0.5}, {50, 10}, {50, 50}, {90, 10}},
        // About its top-left corner: it swings out to x -20..0, y 0..100, off the window.
        {{0, 0}, {0, 0}, {-10, 50}, {50, 10}},
    };
    for (const auto& c : table) {
        auto root = std::make_shared<Grid>();
        auto button = std::make_shared<Button>();
        button->Width(100);
        button->Height(20);
        button->HorizontalAlignment(HorizontalAlignment::Left);
        button->VerticalAlignment(VerticalAlignment::Top);
        button->RenderTransformOrigin(c.origin);
        button->RotationAngle(90);
        root->Children().Append(button);
        Window::Current()->Content(root);
        Window::Current()->SetSize(foundation::Size(200, 200));
        int clicks = 0;
        button->Click.Add([&](DependencyObject*, const RoutedEventArgs&) { ++clicks; });

        EXPECT_EQ(button->RotationPivot(), c.pivot);
        EXPECT_TRUE(host->Tap(c.insideDrawn));
        EXPECT_EQ(clicks, 1) << c.origin.X;
        // The root has no background, so a tap that misses the drawn button hits nothing and Tap
        // returns false.
        EXPECT_FALSE(host->Tap(c.outsideDrawn)) << c.origin.X;
        EXPECT_EQ(clicks, 1) << c.origin.X;
    }
}

TEST_F(ControlsTest, InsideATurnedPanelTapsAndSlidesAreMeasuredAsDrawn) {
    // A 200 x 40 panel in a 200 x 200 window turned half a turn about its centre (100, 20): the
    // slider's left end is drawn at the right.
    auto root = std::make_shared<Grid>();
    auto panel = std::make_shared<Grid>();
    panel->Width(200);
    panel->Height(40);
    panel->Background(std::make_shared<SolidColorBrush>(Colors::Black()));
    panel->VerticalAlignment(VerticalAlignment::Top);
    panel->RenderTransformOrigin(foundation::Point(0.5, 0.5));
    auto slider = std::make_shared<Slider>();
    slider->Minimum(0);
    slider->Maximum(10);
    slider->StepFrequency(1);
    panel->Children().Append(slider);
    root->Children().Append(panel);
    Window::Current()->Content(root);
    Window::Current()->SetSize(foundation::Size(200, 200));
    // Half a turn about (100, 20) takes a window point (x, y) to (200 - x, 40 - y) in the panel.
    panel->RotationAngle(180);

    // Becomes (20, 20) in the panel, a tenth of the way along the 200 wide slider, and so 1 in the
    // range 0..10.
    EXPECT_TRUE(host->Tap(foundation::Point(180, 20)));
    EXPECT_DOUBLE_EQ(slider->Value(), 1) << "drawn at the right is the left end";

    // The slider fills the panel and would take the next tap itself; with hit testing off, the tap
    // falls through to the panel's background.
    slider->IsHitTestVisible(false);
    foundation::Point tapped;
    panel->Tapped.Add([&](DependencyObject* sender, const TappedRoutedEventArgs& e) {
        tapped = e.GetPosition(static_cast<UIElement*>(sender));
    });
    // Turned back, this is (200 - 150, 40 - 30) = (50, 10).
    EXPECT_TRUE(host->Tap(foundation::Point(150, 30)));
    EXPECT_EQ(tapped, foundation::Point(50, 10)) << "measured from the panel's own top left";
}

} // namespace
} // namespace vek::ui
