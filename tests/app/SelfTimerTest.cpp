// The self-timer: the choice of its length, its panel, and the countdown that takes the photo.
#include "AppFixture.h"

using namespace VEK;
namespace ui = vek::ui;
using vek::foundation::ErrorKind;

namespace {
class SelfTimer : public PageFixture {
protected:
    // A radio button of the page with any tag, hooked as the markup's are.
    void Choose(const std::string& tag) {
        auto radio = std::make_shared<ui::RadioButton>();
        radio->Tag(tag);
        // Connecting comes before raising the click: until then this fresh button has no handler
        // of the page. Choose does not open the panel itself, so a test that checks its closing
        // opens it first.
        Access().Connect(15, radio);
        radio->Click.Raise(radio.get(), ui::RoutedEventArgs());
        Pump();
    }
    std::string Shown() { return Element<ui::TextBlock>("CountDownTextPanel")->Text(); }
    ui::Visibility CountDownPanel() { return Element<ui::StackPanel>("CountDownPanel")->Visibility(); }
    int Photos() { return CountOf(*rear, "CapturePhotoToStreamAsync"); }
};
} // namespace

TEST_F(SelfTimer, AChoiceSetsTheIntervalLabelAndIconAndAnythingButANumberIsIgnored) {
    // What counts as a set timer is being nonzero, not positive, so -2 shows the label and the
    // "on" icon. The parser takes outer blanks and one sign: " +7 " gives 7, while the label keeps
    // the tag's own spelling.
    const struct {
        const char* tag;
        int interval;
        ui::Visibility label;
        const char* icon;
    } table[] = {
        {"3", 3, ui::Visibility::Visible, "/Assets/Buttons/timer_on.png"},
        {" +7 ", 7, ui::Visibility::Visible, "/Assets/Buttons/timer_on.png"},
        {"-2", -2, ui::Visibility::Visible, "/Assets/Buttons/timer_on.png"},
        {"0", 0, ui::Visibility::Collapsed, "/Assets/Buttons/timer_off.png"},
    };
    Launch();
    auto a = Access();
    for (const auto& row : table) {
        // The panel is opened anew for each row, otherwise the Collapsed check at the end of the
        // row would hold without the choice doing anything.
        ASSERT_TRUE(Click("TimerButton"));
        Choose(row.tag);
        EXPECT_EQ(a.TimerInterval(), row.interval) << row.tag;
        EXPECT_EQ(Element<ui::TextBlock>("TakeButtonText")->Visibility(), row.label) << row.tag;
        if (row.label == ui::Visibility::Visible) {
            EXPECT_EQ(Element<ui::TextBlock>("TakeButtonText")->Text(), row.tag) << "the tag as written";
        }
        EXPECT_EQ(Icon("TimerImage"), row.icon) << row.tag;
        EXPECT_EQ(Element<ui::StackPanel>("TimerPanel")->Visibility(), ui::Visibility::Collapsed) << row.tag;
    }

    ChooseTimer("5");
    // One opening serves the whole loop, because an ignored tag leaves the panel as it is.
    ASSERT_TRUE(Click("TimerButton"));
    for (const char* tag :
         {"abc", "", "5s", "99999999999", "+-5", "-+5", "++5", "--5", "+", "-", "+ 5", "5 5"}) {
        Choose(tag);
        EXPECT_EQ(a.TimerInterval(), 5) << '"' << tag << '"';
        // The interval alone cannot tell whether "5s" was refused or read as 5, since it is 5
        // either way. The panel still being open shows the refusal.
        EXPECT_EQ(Element<ui::StackPanel>("TimerPanel")->Visibility(), ui::Visibility::Visible) << tag;
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SelfTimer, ChoosingTheSameIntervalAgainStillClosesThePanel) {
    Launch();
    ChooseTimer("3");
    // The second choice changes no value, so the closing must not hang on the interval having
    // changed.
    ChooseTimer("3");
    EXPECT_EQ(Element<ui::StackPanel>("TimerPanel")->Visibility(), ui::Visibility::Collapsed);
}

// A tick shows the current number first and then decides about the photo, so a length of n from 0
// up takes n + 1 ticks: "1" shows 1, then 0, and the photo follows after two seconds. "-2" is
// already below zero at its first tick, so one second is enough.
TEST_F(SelfTimer, TheCountdownShowsEachSecondAndThePhotoFollowsTheTickThatShowsZeroOrLess) {
    const struct {
        const char* tag;
        std::vector<std::string> shown;
    } table[] = {{"1", {"1", "0"}}, {"-2", {"-2"}}};
    for (const auto& row : table) {
        // Rebuilding the fixture gives each row a fresh page and a camera whose photo count starts
        // at 0.
        TearDown();
        SetUp();
        Launch();
        Choose(row.tag);
        ASSERT_TRUE(Click("TakeButton"));
        EXPECT_NE(CountDownPanel(), ui::Visibility::Visible) << "nothing shows before the first tick";
        for (size_t tick = 0; tick < row.shown.size(); ++tick) {
            EXPECT_EQ(Photos(), 0) << row.tag << " before tick " << tick;
            Advance(1000);
            EXPECT_EQ(Shown(), row.shown[tick]) << row.tag;
        }
        EXPECT_EQ(Photos(), 1) << row.tag;
        EXPECT_EQ(CountDownPanel(), ui::Visibility::Collapsed) << row.tag;
        Advance(5000);
        EXPECT_EQ(Photos(), 1) << "the timer stopped";
    }
}

TEST_F(SelfTimer, ACountdownRunsOnAcrossModeSwitchesAndANewChoiceWaitsForTheNextStart) {
    Launch();
    ChooseTimer("3");
    ASSERT_TRUE(Click("TakeButton"));
    Advance(1000);
    ASSERT_TRUE(Click("SwitchCameraVideoButton"));
    ASSERT_TRUE(Click("SwitchCameraVideoButton"));
    EXPECT_EQ(Element("TimerButton")->Visibility(), ui::Visibility::Visible) << "back in photo mode";
    ChooseTimer("10");
    auto a = Access();
    EXPECT_EQ(a.TimerInterval(), 10);
    ASSERT_TRUE(Click("SwitchCameraVideoButton"));
    // One tick has passed and shown 3, so these three show 2, 1 and 0 and the photo is due. Had
    // the new choice of 10 been taken over, the count would still be far from zero.
    Advance(3000);
    EXPECT_EQ(Photos(), 1) << "the running countdown keeps its own length";
    EXPECT_FALSE(a.CameraMode());
    // The end of the countdown brings the button back whatever the mode, although the switch to
    // video mode hides it.
    EXPECT_EQ(Element("TimerButton")->Visibility(), ui::Visibility::Visible) << "shown in video mode too";
}

TEST_F(SelfTimer, TheCameraKeyDuringTheCaptureStartsANewCountdownThatTheEndingOneLeavesRunning) {
    Launch();
    ChooseTimer("3");
    ASSERT_TRUE(Click("TakeButton"));
    // The hold must be in place before the fourth tick, which starts the capture (3, 2, 1, 0).
    rear->Hold("CapturePhotoToStreamAsync");
    Advance(4000);
    ASSERT_TRUE(rear->IsWaiting("CapturePhotoToStreamAsync"));
    ASSERT_TRUE(Devices().PressCameraKey());
    Pump();
    auto a = Access();
    EXPECT_TRUE(a.ShootTimer()->IsEnabled());
    rear->Release("CapturePhotoToStreamAsync");
    Pump();
    // The first capture's cleanup hides the panel even though the second countdown is running; the
    // next tick shows it again.
    EXPECT_EQ(CountDownPanel(), ui::Visibility::Collapsed);
    EXPECT_EQ(Element("TimerButton")->Visibility(), ui::Visibility::Visible);
    EXPECT_TRUE(a.ShootTimer()->IsEnabled());
    Advance(1000);
    EXPECT_EQ(CountDownPanel(), ui::Visibility::Visible);
    EXPECT_EQ(Shown(), "3");
}

TEST_F(SelfTimer, ATapOnThePreviewClosesAnOpenPanel) {
    Launch();
    ASSERT_TRUE(Click("TimerButton"));
    auto panel = Element<ui::StackPanel>("TimerPanel");
    ASSERT_EQ(panel->Visibility(), ui::Visibility::Visible);
    auto preview = Access().PreviewControl();
    auto rect = preview->LayoutRect();
    preview->RaiseTapped({rect.X + rect.Width / 2, rect.Y + rect.Height / 2});
    Pump();
    EXPECT_EQ(panel->Visibility(), ui::Visibility::Collapsed);
}

TEST_F(SelfTimer, AFailedTimerPhotoHidesTheCountdownAndBringsTheTimerButtonBack) {
    Launch();
    ChooseTimer("3");
    ASSERT_TRUE(Click("TakeButton"));
    // Armed before the ticks, so the failure meets the capture that the fourth tick starts.
    rear->FailNext("CapturePhotoToStreamAsync", ErrorKind::General);
    Advance(4000);
    EXPECT_EQ(CountDownPanel(), ui::Visibility::Collapsed);
    EXPECT_EQ(Element("TimerButton")->Visibility(), ui::Visibility::Visible);
    EXPECT_EQ(Element("TakeButton")->Visibility(), ui::Visibility::Visible);
    EXPECT_EQ(Errors().size(), 1u);
}
