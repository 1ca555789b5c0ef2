/*
 * Runs whole scripts through ScriptRunner against a session in virtual time, then checks the
 * returned code, the two output streams and the counters of the test page. Each Run call makes a
 * new runner over the same session and streams, so page state and output build up within a test
 * while line numbers start again at 1. A command that parses but cannot be carried out is reported
 * on err and the run goes on to return 0; a line that cannot be parsed ends the run with a nonzero
 * code. The camera test also calls the simulated camera directly, to see failures and holds as its
 * client does.
 */
#include "TestPage.h"

#include "hardware/camera/CameraRegistry.h"
#include "hardware/camera/SimulatedCamera.h"
#include "platform/foundation/PlatformError.h"
#include "platform/ui/DispatcherTimer.h"
#include "shell/ScriptRunner.h"
#include "shell/ShellSession.h"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <sstream>

namespace vek::shell {
namespace {

using testing::CurrentTestPage;

// A camera's client of this test's own: counts the failure events it hears.
class CountingClient final : public hardware::CameraClient {
public:
    // Atomic, so the count stays right even when the event comes from a thread other than the one
    // reading it.
    std::atomic<int> Failures{0};
    void OnPreviewFrame(const hardware::VideoFramePtr&) override {}
    void OnRecordFrame(const hardware::VideoFramePtr&) override {}
    void OnFailed(uint32_t, const std::string&) override { ++Failures; }
    void OnRecordLimitationExceeded() override {}
};

class ScriptRunnerTest : public ::testing::Test {
protected:
    ScriptRunnerTest() : session(ShellOptions{}, SessionTime::Virtual) {
        // Runs once all members are built and before the test body, so tests can use the page
        // without starting anything themselves.
        session.Start(testing::StartTestApplication);
    }

    // Neither stream is cleared between calls, so a test that runs several scripts searches the
    // text of all of them.
    int Run(const std::string& script) {
        std::istringstream in(script);
        ScriptRunner runner(session, out, err, nullptr);
        return runner.Run(in);
    }
    // Parses everything printed so far, one JSON value to a line. A line that is not JSON makes
    // parse throw, which fails the test.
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

TEST_F(ScriptRunnerTest, DumpPrintsEveryElementThenThePage) {
    ASSERT_EQ(Run("dump\nquit\n"), 0) << err.str();
    auto lines = OutputLines();
    ASSERT_FALSE(lines.empty());
    // The vector keeps the order of the dump, which the map loses; the map is there for looking up
    // one element's properties.
    std::vector<std::string> names;
    std::map<std::string, nlohmann::json> named;
    // Stops one short of the end, because the last line describes the page and has no element key.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        std::string name = lines[i]["element"];
        if (name.empty()) {
            // An unnamed element tells where it is (the window's root has no parent).
            EXPECT_EQ(lines[i].contains("parent"), i > 0) << lines[i];
            EXPECT_EQ(lines[i].contains("index"), i > 0) << lines[i];
        } else {
            names.push_back(name);
            named[name] = lines[i];
        }
    }
    // Compares order as well as content, so moving an element in the test page changes this list.
    EXPECT_EQ(names, (std::vector<std::string>{"PreviewControl", "ButtonPanel", "TakeButton", "Label",
                                               "HiddenButton", "DisabledButton", "ZoomSlider"}));
    EXPECT_EQ(named["TakeButton"]["type"], "Button");
    EXPECT_EQ(named["TakeButton"]["Visibility"], "Visible");
    EXPECT_EQ(named["TakeButton"]["IsEnabled"], true);
    EXPECT_EQ(named["Label"]["Text"], "Take");
    EXPECT_EQ(named["HiddenButton"]["Visibility"], "Collapsed");
    EXPECT_EQ(named["ZoomSlider"]["Minimum"], 1.0);
    EXPECT_EQ(named["ZoomSlider"]["Maximum"], 4.0);
    EXPECT_EQ(named["ButtonPanel"]["Children"], 5);
    EXPECT_EQ(named["PreviewControl"]["FlowDirection"], "LeftToRight");
    EXPECT_EQ(lines.back()["page"]["Clicks"], 0);
}

TEST_F(ScriptRunnerTest, ClickReachesTheButtonsHandler) {
    ASSERT_EQ(Run("click TakeButton\nclick TakeButton\n"), 0);
    EXPECT_EQ(CurrentTestPage()->Clicks, 2);
    EXPECT_TRUE(err.str().empty()) << err.str();
}

// The code stays 0 despite two refusals, so err is the only place where a script's user learns of
// them.
TEST_F(ScriptRunnerTest, ClickOfACollapsedOrDisabledElementIsRefusedAndTheRunGoesOn) {
    ASSERT_EQ(Run("click HiddenButton\nclick DisabledButton\nclick TakeButton\n"), 0);
    EXPECT_EQ(CurrentTestPage()->Clicks, 1);
    EXPECT_NE(err.str().find("click HiddenButton: refused, the element is collapsed"), std::string::npos)
        << err.str();
    EXPECT_NE(err.str().find("click DisabledButton: refused, the element is disabled"), std::string::npos);
}

TEST_F(ScriptRunnerTest, ClickByTagChecksTheRadioButton) {
    ASSERT_EQ(Run("click tag:3\n"), 0) << err.str();
    // The counter shows that the handler ran, and the next check that the button's own state
    // changed too.
    EXPECT_EQ(CurrentTestPage()->RadioClicks, 1);
    EXPECT_TRUE(CurrentTestPage()->ThreeSeconds->IsChecked());
}

TEST_F(ScriptRunnerTest, UnknownCommandFailsWithItsLineNumberAfterRunningTheLinesBefore) {
    EXPECT_NE(Run("click TakeButton\n\n# comment\nzoom 3\nclick TakeButton\n"), 0);
    EXPECT_NE(err.str().find("line 4"), std::string::npos) << err.str();
    EXPECT_EQ(CurrentTestPage()->Clicks, 1);
}

// Here the command is known but lacks its number, which stops the run just as an unknown command
// does.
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
    // 2.7 lies between two steps and lands on 2.5, so a script cannot give the slider a value that
    // a drag could not.
    ASSERT_EQ(Run("slide ZoomSlider 2.7\n"), 0) << err.str();
    EXPECT_DOUBLE_EQ(CurrentTestPage()->ZoomSlider->Value(), 2.5);
}

TEST_F(ScriptRunnerTest, WaitLetsVirtualTimePassForTimers) {
    ui::DispatcherTimer timer(session.Host().Dispatcher());
    int ticks = 0;
    timer.Interval(foundation::Seconds(1));
    timer.Tick.Add([&](ui::DispatcherTimer*, const void*) { ++ticks; });
    timer.Start();
    // One millisecond short of the first tick. The clock belongs to the session and carries on
    // into the next run: 999 + 2001 = 3000, giving ticks at 1000, 2000 and 3000, the last exactly
    // at the end of the wait.
    ASSERT_EQ(Run("wait 999\n"), 0);
    EXPECT_EQ(ticks, 0);
    ASSERT_EQ(Run("wait 2001\n"), 0);
    EXPECT_EQ(ticks, 3);
}

TEST_F(ScriptRunnerTest, SuspendAndResumeReachTheApplication) {
    // The second resume finds nothing to resume: it is reported on err, leaves the count at 1 and
    // does not end the run.
    ASSERT_EQ(Run("suspend\nresume\nresume\n"), 0);
    EXPECT_EQ(CurrentTestPage()->Suspensions, 1);
    EXPECT_EQ(CurrentTestPage()->Resumptions, 1);
    EXPECT_NE(err.str().find("not suspended"), std::string::npos) << err.str();
}

TEST_F(ScriptRunnerTest, QuitEndsTheRunBeforeTheRestOfTheScript) {
    // The bogus last line would give a nonzero code if it were parsed, so 0 shows that nothing
    // after quit is looked at.
    ASSERT_EQ(Run("quit\nclick TakeButton\nbogus\n"), 0);
    EXPECT_EQ(CurrentTestPage()->Clicks, 0);
}

TEST_F(ScriptRunnerTest, DeviceCommandsReachTheSimulatedPhone) {
    ASSERT_EQ(Run("device-orientation 1\nsound muted\nkey camera\n"), 0);
    // A refused command would still return 0, so the empty err is what shows that all three were
    // accepted.
    EXPECT_TRUE(err.str().empty()) << err.str();
}

TEST_F(ScriptRunnerTest, DisplayOrientationGivesTheWindowItsShape) {
    ASSERT_EQ(Run("display-orientation Landscape\n"), 0) << err.str();
    EXPECT_GT(session.WindowSize().Width, session.WindowSize().Height);
}

TEST_F(ScriptRunnerTest, InputWhileSuspendedIsRefusedWithItsLineNumberAndReachesNothing) {
    // Taken before the script, so the later check does not depend on the slider's starting value.
    double zoom = CurrentTestPage()->ZoomSlider->Value();
    ASSERT_EQ(Run("suspend\nclick TakeButton\ntap 30 40\nslide ZoomSlider 3\nkey camera\nresume\n"
                  "click TakeButton\n"),
              0);
    auto page = CurrentTestPage();
    EXPECT_EQ(page->Clicks, 1);
    EXPECT_EQ(page->Taps, 0);
    EXPECT_DOUBLE_EQ(page->ZoomSlider->Value(), zoom);
    for (const char* refusal : {"script line 2: click TakeButton: refused, the application is suspended",
                                "script line 3: tap: refused, the application is suspended",
                                "script line 4: slide ZoomSlider: refused, the application is suspended",
                                "script line 5: key camera: refused, the application is suspended"}) {
        EXPECT_NE(err.str().find(refusal), std::string::npos) << refusal << "\n" << err.str();
    }
}

TEST_F(ScriptRunnerTest, CameraCommandsFailOrHoldTheNamedPortOperationOfThatCamera) {
    std::shared_ptr<hardware::SimulatedCamera> rear;
    for (const auto& device : hardware::CameraRegistry::Instance().Cameras()) {
        if (device->Id() == "rear") {
            rear = std::dynamic_pointer_cast<hardware::SimulatedCamera>(device);
        }
    }
    // Everything below dereferences rear, which is still null if no simulated camera has that id.
    ASSERT_TRUE(rear);
    using Call = std::function<foundation::Task<void>(hardware::SimulatedCamera&)>;
    // The rows share one open camera and run in this order: the preview starts first and stops
    // last, and recording goes through prepare, start, stop and finish. Open is handled apart, as
    // it needs a client.
    const struct {
        const char* operation;
        // All rows give a Task<void>; the CapturePhoto row awaits its call inside a coroutine and
        // drops the result to fit.
        Call call;
    } table[] = {
        {"StartPreview", [](hardware::SimulatedCamera& c) { return c.StartPreviewAsync(); }},
        {"SetPreviewRotation", [](hardware::SimulatedCamera& c) { return c.SetPreviewRotationAsync(90); }},
        {"LockFocus", [](hardware::SimulatedCamera& c) { return c.LockFocusAsync(); }},
        {"UnlockFocus", [](hardware::SimulatedCamera& c) { return c.UnlockFocusAsync(); }},
        {"SetFocusPreset", [](hardware::SimulatedCamera& c) { return c.SetFocusPresetAsync(1); }},
        {"Focus", [](hardware::SimulatedCamera& c) { return c.FocusAsync(); }},
        {"SetRegions", [](hardware::SimulatedCamera& c) { return c.SetRegionsAsync({}, false); }},
        {"ClearRegions", [](hardware::SimulatedCamera& c) { return c.ClearRegionsAsync(); }},
        {"CapturePhoto",
         [](hardware::SimulatedCamera& c) -> foundation::Task<void> { co_await c.CapturePhotoAsync(); }},
        {"PrepareRecord", [](hardware::SimulatedCamera& c) { return c.PrepareRecordAsync(); }},
        {"StartRecord", [](hardware::SimulatedCamera& c) { return c.StartRecordAsync(); }},
        {"StopRecord", [](hardware::SimulatedCamera& c) { return c.StopRecordAsync(); }},
        {"FinishRecord", [](hardware::SimulatedCamera& c) { return c.FinishRecordAsync(); }},
        {"StopPreview", [](hardware::SimulatedCamera& c) { return c.StopPreviewAsync(); }},
    };
    // Open first: the camera serves one client, this test's own.
    ASSERT_EQ(Run("camera rear fail-next Open\n"), 0) << err.str();
    auto client = std::make_shared<CountingClient>();
    auto open = rear->OpenAsync(client);
    ASSERT_TRUE(open.IsDone());
    EXPECT_THROW(open.Get(), foundation::PlatformError);
    // The same call now succeeds, which shows that fail-next is used up by one operation.
    auto reopen = rear->OpenAsync(client);
    ASSERT_NO_THROW(reopen.Get());

    // Each row goes through fail, hold and release. The order matters: the held call can only stay
    // pending if the failure set before it was spent on the first call.
    for (const auto& row : table) {
        ASSERT_EQ(Run(std::string("camera rear fail-next ") + row.operation + "\n"), 0) << err.str();
        auto failed = row.call(*rear);
        session.Settle();
        ASSERT_TRUE(failed.IsDone()) << row.operation;
        // Get rethrows the exception stored in the task. ADD_FAILURE records without throwing, so
        // it does not end up in the handler below.
        try {
            failed.Get();
            ADD_FAILURE() << row.operation << " did not fail";
        } catch (const foundation::PlatformError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string(row.operation) + " failed"), std::string::npos)
                << e.what();
        }

        ASSERT_EQ(Run(std::string("camera rear hold ") + row.operation + "\n"), 0) << err.str();
        auto held = row.call(*rear);
        // Settled before looking, so that an unfinished task means a held one and not one that has
        // yet to run.
        session.Settle();
        EXPECT_FALSE(held.IsDone()) << row.operation << " was not held";
        ASSERT_EQ(Run("wait 1000\n"), 0);
        EXPECT_FALSE(held.IsDone()) << row.operation << ": time passing does not release it";
        ASSERT_EQ(Run(std::string("camera rear release ") + row.operation + "\n"), 0) << err.str();
        // No Settle comes between the release and this check: the run itself must have brought the
        // operation to its end.
        EXPECT_TRUE(held.IsDone()) << row.operation;
        try {
            held.Get();
        } catch (...) {
            // The operation's own outcome (a recording not started, say) is not what is tested here.
        }
    }
    // Covers every run of the loop at once, since err keeps the text of them all.
    EXPECT_TRUE(err.str().empty()) << err.str();

    ASSERT_EQ(Run("camera rear raise-failed\n"), 0) << err.str();
    // Exactly 1 also shows that the fail-next failures above went only to the callers' tasks and
    // not to the client's event.
    EXPECT_EQ(client->Failures, 1);
}

// The name external is one the parser accepts, so its absence comes out only when the command is
// carried out, and is a refusal and not a parse error.
TEST_F(ScriptRunnerTest, ACameraThisRunDoesNotHaveIsRefusedWithItsLineNumberAndTheRunGoesOn) {
    ASSERT_EQ(Run("click TakeButton\ncamera external hold StopPreview\nclick TakeButton\n"), 0);
    EXPECT_EQ(CurrentTestPage()->Clicks, 2);
    EXPECT_NE(err.str().find("script line 2: camera external: this run has no such camera"),
              std::string::npos)
        << err.str();
}

// Unlike a camera that is merely absent, an unknown name fails in parsing and returns 1.
TEST_F(ScriptRunnerTest, ACameraLineNamingNoCameraOrOperationStopsTheRunWithItsLineNumber) {
    EXPECT_EQ(Run("click TakeButton\ncamera side hold StopPreview\nclick TakeButton\n"), 1);
    EXPECT_NE(err.str().find("script line 2: camera: no camera named \"side\""), std::string::npos)
        << err.str();
    EXPECT_EQ(Run("camera rear hold Explode\n"), 1);
    EXPECT_NE(err.str().find("script line 1: camera: no camera operation \"Explode\""), std::string::npos)
        << err.str();
    // Over both scripts only the first line of the first one clicked; the click after the bad line
    // was not reached.
    EXPECT_EQ(CurrentTestPage()->Clicks, 1);
}

} // namespace
} // namespace vek::shell
