/*
 * Tests page navigation, the application's life cycle and the window through the fixture's host.
 * Pages come from TypeName factories and write each navigation hook to a shared journal, which
 * lets a test compare the exact order of calls. The life cycle tests start an application through
 * a callback, then launch, suspend or resume it and read the host's state. Suspension ends through
 * the dispatcher, so these tests run it until idle before they look at the result.
 */
#include "platform/ui/Application.h"
#include "UiFixture.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Page.h"
#include "platform/ui/Window.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace vek::ui {
namespace {

using ::testing::ElementsAre;

// Shared by the pages of all tests here, so the fixture's constructor empties it before each test;
// entries left from another test would break the exact comparison.
std::vector<std::string> journal;

class JournalPage : public Page {
public:
    explicit JournalPage(std::string name) : _name(std::move(name)) {}

protected:
    void OnNavigatedTo(const NavigationEventArgs& e) override {
        journal.push_back(_name + " to(" + e.Parameter() + ")");
    }
    // Logs the full type name of the destination, such as "Test.B", while the page's own name is
    // logged in its short form, "A".
    void OnNavigatingFrom(const NavigatingCancelEventArgs& e) override {
        journal.push_back(_name + " from -> " + e.SourcePageType().FullName);
    }

private:
    std::string _name;
};

// The factory keeps its own copy of the name, because it runs later, inside Navigate, when the
// parameter of this function is gone. PageType("A") is known to the frame as "Test.A" and makes a
// page that logs as "A".
TypeName PageType(std::string name) {
    return TypeName{"Test." + name, [name] { return std::make_shared<JournalPage>(name); }};
}

// The lambda only throws, so its return type has to be written out; it would be deduced as void
// and not fit a factory that yields a page.
TypeName FailingType() {
    return TypeName{"Test.Broken", []() -> std::shared_ptr<Page> {
                        foundation::Throw(foundation::ErrorKind::InvalidCast, "broken markup");
                    }};
}

class TestApp : public Application {
public:
    void OnLaunched(const LaunchActivatedEventArgs& e) override { launches.push_back(e.Arguments()); }
    std::vector<std::string> launches;
};

class ApplicationTest : public testing::UiFixture {
protected:
    ApplicationTest() { journal.clear(); }
};

TEST_F(ApplicationTest, NavigateCreatesThePageAndCallsTheHooksOfTheOldAndNewPage) {
    auto frame = std::make_shared<Frame>();
    EXPECT_EQ(frame->CurrentSourcePageType().FullName, "");
    EXPECT_TRUE(frame->Navigate(PageType("A"), "one"));
    EXPECT_TRUE(frame->Navigate(PageType("B"), "two"));
    // The first navigation has no page to leave and so logs a single entry. In the second, the old
    // page hears of the leave before the new one hears of its arrival.
    EXPECT_THAT(journal, ElementsAre("A to(one)", "A from -> Test.B", "B to(two)"));
    auto page = As<Page>(frame->Content());
    EXPECT_EQ(page->Frame(), frame);
    EXPECT_EQ(frame->CurrentSourcePageType().FullName, "Test.B");
}

TEST_F(ApplicationTest, AFailedPageCreationRaisesNavigationFailedAndKeepsThePresentPage) {
    auto frame = std::make_shared<Frame>();
    ASSERT_TRUE(frame->Navigate(PageType("A")));
    auto before = frame->Content();
    std::string failedType;
    foundation::ErrorKind kind{};
    auto token =
        frame->NavigationFailed.Add([&](DependencyObject* sender, const NavigationFailedEventArgs& e) {
            EXPECT_EQ(sender, frame.get());
            failedType = e.SourcePageType().FullName;
            // The event carries the error as an exception pointer, so its kind can be read only by
            // throwing it again and catching it.
            try {
                std::rethrow_exception(e.Exception());
            } catch (const foundation::PlatformError& error) {
                kind = error.Kind();
            }
        });
    EXPECT_FALSE(frame->Navigate(FailingType(), "x"));
    EXPECT_EQ(failedType, "Test.Broken");
    EXPECT_EQ(kind, foundation::ErrorKind::InvalidCast);
    EXPECT_EQ(frame->Content(), before);

    // A handler that raises an error of its own: it reaches the caller of Navigate.
    frame->NavigationFailed.Remove(token);
    frame->NavigationFailed.Add([](DependencyObject*, const NavigationFailedEventArgs& e) {
        throw foundation::PlatformError("Failed to load Page " + e.SourcePageType().FullName);
    });
    try {
        frame->Navigate(FailingType());
        FAIL() << "no error";
    } catch (const foundation::PlatformError& error) {
        EXPECT_STREQ(error.what(), "Failed to load Page Test.Broken");
        // The kind comes from the handler's own error, which was built from a message alone, and
        // not from the InvalidCast that the factory threw.
        EXPECT_EQ(error.Kind(), foundation::ErrorKind::General);
    }
}

TEST_F(ApplicationTest, StartKeepsTheApplicationAsCurrentAndLaunchPassesTheArguments) {
    host->Start([](const ApplicationInitializationCallbackParams&) { return std::make_shared<TestApp>(); });
    auto app = std::dynamic_pointer_cast<TestApp>(Application::Current());
    ASSERT_TRUE(app);
    host->Launch(false, "args");
    EXPECT_THAT(app->launches, ElementsAre("args"));
    EXPECT_EQ(host->State(), ApplicationExecutionState::Running);
    // An application is already current here, so a second Start has to throw instead of replacing
    // it.
    EXPECT_THROW(host->Start([](const ApplicationInitializationCallbackParams&) {
        return std::make_shared<TestApp>();
    }),
                 foundation::PlatformError);
}

TEST_F(ApplicationTest, ACallbackThatLetsItsApplicationDieFailsClearly) {
    // The callback drops the only shared pointer to the application, which is therefore destroyed
    // before the callback returns. Start has to notice that nobody owns an application and throw,
    // leaving Current empty.
    EXPECT_THROW(
        host->Start([](const ApplicationInitializationCallbackParams&) { std::make_shared<TestApp>(); }),
        foundation::PlatformError);
    EXPECT_EQ(Application::Current(), nullptr);
}

TEST_F(ApplicationTest, SuspendAsyncCompletesOnlyWhenEveryDeferralIsCompleted) {
    host->Start([](const ApplicationInitializationCallbackParams&) { return std::make_shared<TestApp>(); });
    auto app = Application::Current();
    // Keeps the deferrals past the end of the handler, so that the test decides when each one is
    // completed.
    std::vector<std::shared_ptr<SuspendingDeferral>> held;
    app->Suspending.Add([&](DependencyObject* sender, const SuspendingEventArgs& e) {
        EXPECT_EQ(sender, app.get());
        // This deferral is completed before the other two are taken. The operation must not count
        // as finished at that moment, although no deferral is open, because the handler is still
        // running.
        e.SuspendingOperation()->GetDeferral()->Complete(); // completed at once, like the App's own
        held.push_back(e.SuspendingOperation()->GetDeferral());
        held.push_back(e.SuspendingOperation()->GetDeferral());
    });
    auto suspension = host->SuspendAsync();
    Dispatcher()->RunUntilIdle();
    EXPECT_FALSE(suspension.IsDone());
    held[0]->Complete();
    // The repeated call must not be counted for the other deferral. If it were, two completions
    // would match the two held deferrals and the suspension would be done at the next check, with
    // held[1] still open.
    held[0]->Complete(); // twice is harmless
    Dispatcher()->RunUntilIdle();
    EXPECT_FALSE(suspension.IsDone());
    held[1]->Complete();
    Dispatcher()->RunUntilIdle();
    ASSERT_TRUE(suspension.IsDone());
    suspension.Get();
    EXPECT_EQ(host->State(), ApplicationExecutionState::Suspended);

    // Resume is called from the Suspended state and has to raise Resuming once and bring the state
    // back to Running.
    int resumed = 0;
    app->Resuming.Add([&](DependencyObject*, const void*) { ++resumed; });
    host->Resume();
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(host->State(), ApplicationExecutionState::Running);
}

TEST_F(ApplicationTest, ASuspensionWithoutDeferralsCompletesAfterTheHandlersRan) {
    host->Start([](const ApplicationInitializationCallbackParams&) { return std::make_shared<TestApp>(); });
    auto suspension = host->SuspendAsync();
    Dispatcher()->RunUntilIdle();
    EXPECT_TRUE(suspension.IsDone());
}

TEST_F(ApplicationTest, TheWindowCountsActivationsAndHoldsItsContent) {
    auto window = Window::Current();
    EXPECT_EQ(window, host->Window());
    auto frame = std::make_shared<Frame>();
    window->Content(frame);
    window->Activate();
    // The window is already active at the second call, yet the call still counts, hence 2.
    window->Activate();
    EXPECT_EQ(window->ActivationCount(), 2);
    EXPECT_EQ(window->Content(), frame);
}

} // namespace
} // namespace vek::ui
