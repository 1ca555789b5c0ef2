/*
 * Checks the text that tells the user why no preview is running, at two levels. The first test
 * hands hand-made StateFacts to StateLineText and compares the result, without any application.
 * The fixture tests, compiled only when VEK_TEST_APP_LINKED is set, start the application in a
 * ShellSession on virtual time, bring about the same situations and read StateLine from the
 * session. Each change there is followed by AdvanceTime before the line is read, so the
 * application can react to it.
 */
#include "shell/StateLine.h"

#include <gtest/gtest.h>

#if VEK_TEST_APP_LINKED
#include "app/App.h"
#include "hardware/camera/CameraRegistry.h"
#include "hardware/camera/SimulatedCamera.h"
#include "platform/ui/Package.h"
#include "shell/ShellSession.h"
#endif

namespace vek::shell {
namespace {

TEST(StateLine, SaysWhyNoPreviewRuns) {
    // A page with the given facts changed from "shown, nothing running, one camera".
    auto page = [](auto change) {
        // Each call starts from fresh facts, so a case states just its difference from the base
        // and no change leaks into the next.
        StateFacts facts;
        facts.HasPage = true;
        facts.Cameras = 1;
        change(facts);
        return facts;
    };
    auto running = page([](StateFacts& f) { f.Previewing = f.HasCapture = f.Initialized = true; });
    auto noCamera = page([](StateFacts& f) { f.Cameras = 0; });
    auto denied = page([](StateFacts& f) { f.HasCapture = f.AccessDenied = true; });
    // A capture that exists but is not yet initialized: expected to give no line, so that an
    // ordinary start does not flash a message.
    auto comingUp = page([](StateFacts& f) { f.HasCapture = true; });
    auto released = page([](StateFacts&) {});
    auto failed = page([](StateFacts& f) { f.CaptureFailure = "unplugged"; });
    auto suspended = page([](StateFacts& f) { f.Suspended = true; });
    auto muted = page([](StateFacts& f) { f.Muted = true; });
    // Two reasons hold at once here. The table expects "Paused", so muting outranks the failure
    // text.
    auto mutedAfterFailure = page([](StateFacts& f) {
        f.Muted = true;
        f.CaptureFailure = "unplugged";
    });
    auto runningAgainAfterFailure = page([](StateFacts& f) {
        f.Previewing = f.HasCapture = f.Initialized = true;
        f.CaptureFailure = "unplugged";
    });
    auto runningWhileMuted =
        page([](StateFacts& f) { f.Previewing = f.HasCapture = f.Initialized = f.Muted = true; });

    struct Case {
        const char* What;
        StateFacts Facts;
        std::string Line;
    };
    // An empty Line means nothing is shown. The rows also fix the precedence: a running preview
    // silences both a past failure and muting, and muting comes before a failure. With Previewing
    // and CaptureFailure both set, for example, the result is "" and not "Camera stopped:
    // unplugged".
    for (const auto& [what, facts, line] : std::vector<Case>{
             {"no page yet", StateFacts{}, ""},
             {"the preview runs", running, ""},
             {"a running preview is never covered", runningAgainAfterFailure, ""},
             {"a preview that runs while muted", runningWhileMuted, ""},
             {"no camera listed", noCamera, "No camera found"},
             {"access refused", denied, "Camera access denied"},
             {"the camera is still coming up", comingUp, ""},
             {"released between a stop and a start", released, ""},
             {"a failure released the camera", failed, "Camera stopped: unplugged"},
             {"suspended", suspended, "Paused"},
             {"muted", muted, "Paused"},
             {"muted after a failure", mutedAfterFailure, "Paused"},
         }) {
        EXPECT_EQ(StateLineText(facts), line) << what;
    }
}

#if VEK_TEST_APP_LINKED
// The camera application under a headless session, as `vek-camera --headless` runs it.
class StateLineOfTheApplication : public ::testing::Test {
protected:
    // The package location is set before the session starts the application, and the 200 ms of
    // virtual time let the start run its course. Tests call this themselves instead of using
    // SetUp, since each needs its own options.
    void Start(ShellOptions options) {
        ui::Package::SetInstalledLocation(VEK_TEST_PACKAGE_DIR);
        _session = std::make_unique<ShellSession>(options, SessionTime::Virtual);
        _session->Start([] { VEK::Program::Main({"vek-camera"}); });
        _session->AdvanceTime(foundation::Milliseconds(200));
    }
    void TearDown() override {
        // The session goes first, so the application is gone before the package location it was
        // started with is cleared.
        _session.reset();
        ui::Package::SetInstalledLocation({});
    }
    ShellSession& Session() { return *_session; }
    // Takes the first camera in the registry, so it needs a started session with at least one
    // camera: front() on an empty list is undefined. The cast gives null if that camera is not a
    // simulated one.
    std::shared_ptr<hardware::SimulatedCamera> Rear() {
        return std::dynamic_pointer_cast<hardware::SimulatedCamera>(
            hardware::CameraRegistry::Instance().Cameras().front());
    }

private:
    std::unique_ptr<ShellSession> _session;
};

TEST_F(StateLineOfTheApplication, ARunningPreviewHasNoLine) {
    Start(ShellOptions{});
    EXPECT_EQ(Session().StateLine(), "");
}

TEST_F(StateLineOfTheApplication, NoCameraFound) {
    ShellOptions options;
    options.Cameras.clear();
    Start(options);
    EXPECT_EQ(Session().StateLine(), "No camera found");
}

TEST_F(StateLineOfTheApplication, CameraAccessDenied) {
    ShellOptions options;
    options.CameraAccessDenied = true;
    Start(options);
    EXPECT_EQ(Session().StateLine(), "Camera access denied");
}

TEST_F(StateLineOfTheApplication, PausedWhileSuspendedOrMutedAndGoneOnReturn) {
    Start(ShellOptions{});
    // A false result means the call succeeded, here and for Resume and SetSoundLevel.
    ASSERT_FALSE(Session().Suspend());
    Session().AdvanceTime(foundation::Milliseconds(100));
    EXPECT_EQ(Session().StateLine(), "Paused");
    ASSERT_FALSE(Session().Resume());
    Session().AdvanceTime(foundation::Milliseconds(200));
    EXPECT_EQ(Session().StateLine(), "");

    // Muting pauses the preview just as suspending does, and "full" brings it back with no line
    // left over.
    ASSERT_FALSE(Session().SetSoundLevel("muted"));
    Session().AdvanceTime(foundation::Milliseconds(100));
    EXPECT_EQ(Session().StateLine(), "Paused");
    ASSERT_FALSE(Session().SetSoundLevel("full"));
    Session().AdvanceTime(foundation::Milliseconds(200));
    EXPECT_EQ(Session().StateLine(), "");
}

TEST_F(StateLineOfTheApplication, AFailedCameraSaysWhatStoppedItUntilACameraRunsAgain) {
    Start(ShellOptions{});
    // The message text ends up in the line after "Camera stopped: "; the code 7 does not appear in
    // it.
    Rear()->RaiseFailed(7, "the camera was unplugged");
    Session().AdvanceTime(foundation::Milliseconds(100));
    EXPECT_EQ(Session().StateLine(), "Camera stopped: the camera was unplugged");

    // Taking the camera again (suspend and resume) starts a capture: the failure is past.
    ASSERT_FALSE(Session().Suspend());
    Session().AdvanceTime(foundation::Milliseconds(100));
    ASSERT_FALSE(Session().Resume());
    Session().AdvanceTime(foundation::Milliseconds(200));
    EXPECT_EQ(Session().StateLine(), "");
}
#endif

} // namespace
} // namespace vek::shell
