#include "TestPage.h"

#include "platform/ui/DispatcherTimer.h"
#include "shell/ScriptRunner.h"
#include "shell/ShellSession.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

namespace vek::shell {
namespace {

using testing::CurrentTestPage;

class ScriptRunnerTest : public ::testing::Test {
protected:
    ScriptRunnerTest() : session(ShellOptions{}, SessionTime::Virtual) {
        session.Start(testing::StartTestApplication);
    }

    int Run(const std::string& script) {
        std::istringstream in(script);
        ScriptRunner runner(session, out, err, nullptr);
        return runner.Run(in);
    }
    std::vector<nlohmann::json> OutputLines() const {
        std::vector<nlohmann::json> lines;
        std::istringstream in(out.str());
        std::string line;
        while (std::getline(in, line)) {
            lines.push_back(nlohmann::json::parse(line));
        }
        return lines;
    }

    ShellSession session;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(ScriptRunnerTest, DumpPrintsEveryNamedElementThenThePage) {
    ASSERT_EQ(Run("dump\nquit\n"), 0) << err.str();
    auto lines = OutputLines();
    ASSERT_FALSE(lines.empty());
    std::vector<std::string> names;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        names.push_back(lines[i]["element"]);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"PreviewControl", "ButtonPanel", "TakeButton", "Label",
                                               "HiddenButton", "DisabledButton", "ZoomSlider"}));
    EXPECT_EQ(lines[2]["type"], "Button");
    EXPECT_EQ(lines[2]["Visibility"], "Visible");
    EXPECT_EQ(lines[2]["IsEnabled"], true);
    EXPECT_EQ(lines[3]["Text"], "Take");
    EXPECT_EQ(lines[4]["Visibility"], "Collapsed");
    EXPECT_EQ(lines[6]["Minimum"], 1.0);
    EXPECT_EQ(lines[6]["Maximum"], 4.0);
    EXPECT_EQ(lines[1]["Children"], 5);
    EXPECT_EQ(lines[0]["FlowDirection"], "LeftToRight");
    EXPECT_EQ(lines.back()["page"]["Clicks"], 0);
}

TEST_F(ScriptRunnerTest, ClickReachesTheButtonsHandler) {
    ASSERT_EQ(Run("click TakeButton\nclick TakeButton\n"), 0);
    EXPECT_EQ(CurrentTestPage()->Clicks, 2);
    EXPECT_TRUE(err.str().empty()) << err.str();
}

TEST_F(ScriptRunnerTest, ClickOfACollapsedOrDisabledElementIsRefusedAndTheRunGoesOn) {
    ASSERT_EQ(Run("click HiddenButton\nclick DisabledButton\nclick TakeButton\n"), 0);
    EXPECT_EQ(CurrentTestPage()->Clicks, 1);
    EXPECT_NE(err.str().find("click HiddenButton: refused, the element is collapsed"), std::string::npos)
        << err.str();
    EXPECT_NE(err.str().find("click DisabledButton: refused, the element is disabled"), std::string::npos);
}

TEST_F(ScriptRunnerTest, ClickByTagChecksTheRadioButton) {
    ASSERT_EQ(Run("click tag:3\n"), 0) << err.str();
    EXPECT_EQ(CurrentTestPage()->RadioClicks, 1);
    EXPECT_TRUE(CurrentTestPage()->ThreeSeconds->IsChecked());
}

TEST_F(ScriptRunnerTest, UnknownCommandFailsWithItsLineNumberAfterRunningTheLinesBefore) {
    EXPECT_NE(Run("click TakeButton\n\n# comment\nzoom 3\nclick TakeButton\n"), 0);
    EXPECT_NE(err.str().find("line 4"), std::string::npos) << err.str();
    EXPECT_EQ(CurrentTestPage()->Clicks, 1);
}

TEST_F(ScriptRunnerTest, MalformedLineFailsWithItsLineNumber) {
    EXPECT_NE(Run("wait\n"), 0);
    EXPECT_NE(err.str().find("line 1"), std::string::npos) << err.str();
}

TEST_F(ScriptRunnerTest, TapIsRaisedOnThePreviewInItsCoordinates) {
    ASSERT_EQ(Run("tap 30 40\n"), 0) << err.str();
    auto page = CurrentTestPage();
    EXPECT_EQ(page->Taps, 1);
    EXPECT_FLOAT_EQ(page->LastTap.X, 30);
    EXPECT_FLOAT_EQ(page->LastTap.Y, 40);
}

TEST_F(ScriptRunnerTest, SlideSnapsToTheStepAsAUsersDragDoes) {
    ASSERT_EQ(Run("slide ZoomSlider 2.7\n"), 0) << err.str();
    EXPECT_DOUBLE_EQ(CurrentTestPage()->ZoomSlider->Value(), 2.5);
}

TEST_F(ScriptRunnerTest, WaitLetsVirtualTimePassForTimers) {
    ui::DispatcherTimer timer(session.Host().Dispatcher());
    int ticks = 0;
    timer.Interval(foundation::Seconds(1));
    timer.Tick.Add([&](ui::DispatcherTimer*, const void*) { ++ticks; });
    timer.Start();
    ASSERT_EQ(Run("wait 999\n"), 0);
    EXPECT_EQ(ticks, 0);
    ASSERT_EQ(Run("wait 2001\n"), 0);
    EXPECT_EQ(ticks, 3);
}

TEST_F(ScriptRunnerTest, SuspendAndResumeReachTheApplication) {
    ASSERT_EQ(Run("suspend\nresume\nresume\n"), 0);
    EXPECT_EQ(CurrentTestPage()->Suspensions, 1);
    EXPECT_EQ(CurrentTestPage()->Resumptions, 1);
    EXPECT_NE(err.str().find("not suspended"), std::string::npos) << err.str();
}

TEST_F(ScriptRunnerTest, QuitEndsTheRunBeforeTheRestOfTheScript) {
    ASSERT_EQ(Run("quit\nclick TakeButton\nbogus\n"), 0);
    EXPECT_EQ(CurrentTestPage()->Clicks, 0);
}

TEST_F(ScriptRunnerTest, DeviceCommandsReachTheSimulatedPhone) {
    ASSERT_EQ(Run("device-orientation 1\nsound muted\nkey camera\n"), 0);
    EXPECT_TRUE(err.str().empty()) << err.str();
}

TEST_F(ScriptRunnerTest, DisplayOrientationGivesTheWindowItsShape) {
    ASSERT_EQ(Run("display-orientation Landscape\n"), 0) << err.str();
    EXPECT_GT(session.WindowSize().Width, session.WindowSize().Height);
}

} // namespace
} // namespace vek::shell
