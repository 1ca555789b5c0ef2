/*
 * Exercises the UI dispatcher and the timer that runs on it, using a manual clock so that no case
 * waits for real time. Work posted or sent with RunAsync sits in a queue until the bound thread
 * pumps it, and timers fire only as AdvanceBy moves the clock. An error goes to the returned task
 * if there is one, otherwise to the unhandled error handler.
 */
#include "platform/foundation/Task.h"
#include "platform/foundation/UnhandledError.h"
#include "platform/ui/CoreDispatcher.h"
#include "platform/ui/DispatcherTimer.h"

#include <gtest/gtest.h>

#include <thread>

using namespace vek::foundation;
using namespace vek::ui;

namespace {
// The constructor binds the dispatcher to the test's thread. The destructor clears that thread's
// current scheduler, so a later test does not find one left over from here.
struct DispatcherFixture : ::testing::Test {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<CoreDispatcher> dispatcher = std::make_shared<CoreDispatcher>(clock);
    DispatcherFixture() { dispatcher->BindToCurrentThread(); }
    ~DispatcherFixture() override { Scheduler::SetCurrent(nullptr); }
};
} // namespace

TEST_F(DispatcherFixture, RunAsyncFromAnotherThreadRunsOnTheUiThreadAndCompletes) {
    std::thread::id ui = std::this_thread::get_id();
    std::thread::id ranOn;
    std::atomic<bool> done{false};
    std::thread other([&] {
        auto body = [&]() -> Task<void> {
            std::function<void()> step = [&] { ranOn = std::this_thread::get_id(); };
            co_await dispatcher->RunAsync(CoreDispatcherPriority::Normal, std::move(step));
            done = true;
        };
        auto t = body();
        // The closure and the task live on this thread's stack, so the thread stays here until the
        // coroutine has finished with both.
        while (!t.IsDone()) {
            std::this_thread::yield();
        }
    });
    // The step runs only when this thread pumps, so joining first would deadlock: the other thread
    // waits for the step and this one for the thread.
    while (!done) {
        dispatcher->RunPending();
        std::this_thread::yield();
    }
    other.join();
    EXPECT_EQ(ranOn, ui);
}

TEST_F(DispatcherFixture, RunAsyncCarriesTheCallbacksError) {
    auto t = dispatcher->RunAsync(CoreDispatcherPriority::Normal, [] { throw PlatformError("boom"); });
    // The callback has only been queued. Its exception appears later, inside the pump, and is kept
    // in the task until Get rethrows it.
    EXPECT_FALSE(t.IsDone());
    dispatcher->RunUntilIdle();
    EXPECT_THROW(t.Get(), PlatformError);
}

TEST_F(DispatcherFixture, TimerTicksFollowTheManualClock) {
    DispatcherTimer timer;
    int ticks = 0;
    timer.Tick.Add([&](DispatcherTimer*, const void*) { ++ticks; });
    timer.Interval(Seconds(1));
    timer.Start();
    EXPECT_TRUE(timer.IsEnabled());
    dispatcher->AdvanceBy(Milliseconds(999));
    EXPECT_EQ(ticks, 0);
    dispatcher->AdvanceBy(Milliseconds(1));
    EXPECT_EQ(ticks, 1);
    // One advance over three intervals gives three ticks, not a single merged one: 1 + 3 = 4.
    dispatcher->AdvanceBy(Seconds(3));
    EXPECT_EQ(ticks, 4);
    timer.Stop();
    dispatcher->AdvanceBy(Seconds(3));
    EXPECT_EQ(ticks, 4);
}

TEST_F(DispatcherFixture, ATickHandlerThatStopsTheTimerEndsIt) {
    DispatcherTimer timer;
    int ticks = 0;
    timer.Tick.Add([&](DispatcherTimer* t, const void*) {
        // A full second holds ten intervals of 100 ms. Stopping inside the second tick must cancel
        // the other eight, although the same AdvanceBy call is still running.
        if (++ticks == 2) {
            t->Stop();
        }
    });
    timer.Interval(Milliseconds(100));
    timer.Start();
    dispatcher->AdvanceBy(Seconds(1));
    EXPECT_EQ(ticks, 2);
    EXPECT_FALSE(timer.IsEnabled());
}

TEST_F(DispatcherFixture, RestartingMeasuresTheIntervalFromNow) {
    DispatcherTimer timer;
    int ticks = 0;
    timer.Tick.Add([&](DispatcherTimer*, const void*) { ++ticks; });
    timer.Interval(Seconds(1));
    timer.Start();
    dispatcher->AdvanceBy(Milliseconds(600));
    // Starting again at 600 ms moves the due time from 1000 to 1600 ms. Nothing fires at 1200 ms,
    // and the tick comes at exactly 1600 ms.
    timer.Start();
    dispatcher->AdvanceBy(Milliseconds(600));
    EXPECT_EQ(ticks, 0);
    dispatcher->AdvanceBy(Milliseconds(400));
    EXPECT_EQ(ticks, 1);
}

TEST_F(DispatcherFixture, AnErrorEscapingAWorkItemIsReportedAndTheLoopGoesOn) {
    std::vector<std::string> reports;
    auto previous =
        SetUnhandledErrorHandler([&](std::exception_ptr e) { reports.push_back(DescribeError(e)); });
    bool later = false;
    dispatcher->Post([] { throw PlatformError(ErrorKind::InvalidState, "handler failed"); });
    // Queued behind the failing item, so it runs only if the loop survives the exception.
    dispatcher->Post([&] { later = true; });
    dispatcher->RunUntilIdle();
    // The handler refers to the local list, so it is taken out before that list goes away.
    SetUnhandledErrorHandler(previous);
    EXPECT_EQ(reports, (std::vector<std::string>{"InvalidState: handler failed"}));
    EXPECT_TRUE(later);
}
