/*
 * Pins down when coroutine tasks start, suspend, resume and report errors, and in what order an
 * async lock is handed on. Most cases use a gate that the test opens by hand, so a coroutine can
 * be held at a known point and then released. Tasks start at the call and run until something
 * really suspends them. With a dispatcher bound to the thread, continuations come back through its
 * queue; without one they run inside the call that completes the awaited work.
 */
#include "platform/foundation/AsyncLock.h"
#include "platform/foundation/Executor.h"
#include "platform/foundation/Task.h"
#include "platform/ui/CoreDispatcher.h"

#include <gtest/gtest.h>

#include <thread>

using namespace vek::foundation;
using vek::ui::CoreDispatcher;

namespace {

// A hand-completed awaitable: suspends until Complete() is called. It hands out a fresh awaiter
// so that nothing depends on how the compiler treats an awaited lvalue.
class Gate {
public:
    struct Awaiter {
        Gate* gate;
        bool await_ready() const noexcept { return gate->_open; }
        // There is room for one waiter: a second coroutine suspending on the same gate would
        // replace the first handle, which would then never be resumed.
        void await_suspend(std::coroutine_handle<> h) { gate->_waiting = h; }
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() { return Awaiter{this}; }
    void Complete() {
        // Opened before the resume, so a coroutine that awaits the gate again while running goes
        // straight through.
        _open = true;
        // The handle is cleared before it is used, so a second Complete does not resume a
        // coroutine that has moved on or ended.
        if (auto h = std::exchange(_waiting, nullptr)) {
            h.resume();
        }
    }

private:
    bool _open = false;
    std::coroutine_handle<> _waiting;
};

Task<int> Immediate(int v) { co_return v; }

// The flag is set before the await, which lets a caller see that the body began during the call.
// Gate and flag are held by reference and must outlive the task.
Task<int> WaitsOn(Gate& gate, int v, bool& reached) {
    reached = true;
    co_await gate;
    co_return v;
}

Task<void> Fails() {
    throw PlatformError(ErrorKind::AccessDenied, "denied");
    // Never reached, but its presence makes this function a coroutine. The exception is therefore
    // stored in the task instead of flying out of the call.
    co_return;
}

// Collects unhandled errors for as long as it lives, then puts the previous handler back. The
// installed lambda holds this object's address, so it must not be copied or moved.
struct ReportCapture {
    std::vector<std::string> reports;
    UnhandledErrorHandler previous;
    ReportCapture() {
        previous = SetUnhandledErrorHandler([this](std::exception_ptr e) { reports.push_back(DescribeError(e)); });
    }
    ~ReportCapture() { SetUnhandledErrorHandler(previous); }
};

} // namespace

TEST(Task, RunsEagerlyUpToTheFirstRealSuspension) {
    Gate gate;
    bool reached = false;
    auto task = WaitsOn(gate, 7, reached);
    EXPECT_TRUE(reached);
    EXPECT_FALSE(task.IsDone());
    gate.Complete();
    ASSERT_TRUE(task.IsDone());
    EXPECT_EQ(task.Get(), 7);
}

TEST(Task, AwaitingAFinishedTaskDoesNotSuspend) {
    bool resumedInline = false;
    // The closure is a temporary that dies at the end of this statement. That works only because
    // the body finishes inside the call; a real suspension would leave its captures dangling.
    auto outer = [&]() -> Task<int> {
        int v = co_await Immediate(3);
        resumedInline = true;
        co_return v * 2;
    }();
    EXPECT_TRUE(resumedInline);
    EXPECT_EQ(outer.Get(), 6);
}

TEST(Task, AMillionSynchronousCompletionsDoNotGrowTheStack) {
    auto loop = []() -> Task<long> {
        long sum = 0;
        for (int i = 0; i < 1'000'000; ++i) {
            // If each finished await nested another resume, a million rounds would exhaust the
            // stack; here a completed task is read without suspending.
            sum += co_await Immediate(1);
        }
        co_return sum;
    }();
    EXPECT_EQ(loop.Get(), 1'000'000);
}

TEST(Task, ALongChainOfWaitersUnwindsBySymmetricTransfer) {
    // Each level awaits the next; the leaf completes later and every level resumes in turn.
    Gate gate;
    // Held in a named std::function so that the lambda can call itself by reference, and so that
    // its captures outlive the suspended levels.
    std::function<Task<int>(int)> level = [&](int depth) -> Task<int> {
        if (depth == 0) {
            co_await gate;
            co_return 0;
        }
        co_return 1 + co_await level(depth - 1);
    };
    // Builds 10,001 suspended coroutines, of which only the deepest waits on the gate. It returns
    // 0 and the other 10,000 add 1 each on the way up.
    auto top = level(10'000);
    EXPECT_FALSE(top.IsDone());
    gate.Complete();
    EXPECT_EQ(top.Get(), 10'000);
}

TEST(Task, ErrorsReachTheAwaiter) {
    auto outer = []() -> Task<std::string> {
        try {
            co_await Fails();
        } catch (const PlatformError& e) {
            co_return std::string(ToString(e.Kind()));
        }
        co_return "none";
    }();
    EXPECT_EQ(outer.Get(), "AccessDenied");
}

TEST(Task, AnEscapedErrorOfADroppedTaskGoesToTheUnhandledHandler) {
    ReportCapture capture;
    Gate gate;
    // The gate is passed as a parameter, not captured. The parameter is stored in the coroutine
    // frame, while a capture would sit in the temporary closure, which is gone before the gate
    // opens.
    Spawn([](Gate& g) -> Task<void> {
        co_await g;
        throw PlatformError("late failure");
    }(gate));
    EXPECT_TRUE(capture.reports.empty());
    gate.Complete();
    // The report is made while Complete runs, as no one holds the task and could still ask for its
    // error.
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0], "General: late failure");

    Spawn(Fails()); // fails before it is dropped
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[1], "AccessDenied: denied");
}

TEST(Task, AnObservedErrorIsNotReportedAgain) {
    ReportCapture capture;
    {
        // The task must be destroyed before the check, because an error nobody had looked at would
        // be reported when the task is dropped. Get counts as looking.
        auto t = Fails();
        EXPECT_THROW(t.Get(), PlatformError);
    }
    EXPECT_TRUE(capture.reports.empty());
}

TEST(Task, ContinuationResumesOnTheDispatcherWhereItSuspended) {
    auto clock = std::make_shared<ManualClock>();
    auto dispatcher = std::make_shared<CoreDispatcher>(clock);
    dispatcher->BindToCurrentThread();
    auto pool = std::make_shared<ThreadPoolExecutor>(2);

    std::thread::id ui = std::this_thread::get_id();
    std::thread::id workThread, resumedOn;
    // The coroutine lambda is a named object: a temporary would die while its coroutine waits.
    auto body = [&]() -> Task<void> {
        auto work = [&] { workThread = std::this_thread::get_id(); };
        co_await RunOnExecutorAsync(std::move(work), pool);
        resumedOn = std::this_thread::get_id();
    };
    auto task = body();
    // Pumps instead of blocking: the continuation is queued to this thread, so the task cannot
    // finish unless this loop runs it.
    while (!task.IsDone()) {
        dispatcher->RunPending();
        std::this_thread::yield();
    }
    task.Get();
    EXPECT_NE(workThread, ui);
    EXPECT_EQ(resumedOn, ui);
    // The scheduler set by the binding belongs to the thread, so it is cleared before the next
    // test runs here.
    Scheduler::SetCurrent(nullptr);
}

TEST(Task, InlineExecutorCompletesThroughTheDispatcher) {
    auto dispatcher = std::make_shared<CoreDispatcher>(std::make_shared<ManualClock>());
    dispatcher->BindToCurrentThread();
    bool ran = false;
    auto task = RunOnExecutorAsync([&] { ran = true; return 5; }, std::make_shared<InlineExecutor>());
    // The work has already run inside the call, as the inline executor uses the caller's thread.
    // Only the completion is still queued.
    EXPECT_TRUE(ran);
    EXPECT_FALSE(task.IsDone()); // the resumption waits for the dispatcher
    dispatcher->RunUntilIdle();
    EXPECT_EQ(task.Get(), 5);
    Scheduler::SetCurrent(nullptr);
}

TEST(Task, FireAndForgetHandlerReportsItsEscapedError) {
    ReportCapture capture;
    Gate gate;
    bool started = false;
    // The closure is named so that its captures are still there when the gate opens. The caller
    // gets no task to ask, so the error can only reach the unhandled handler.
    auto handler = [&]() -> FireAndForget {
        started = true;
        co_await gate;
        throw PlatformError(ErrorKind::InvalidState, "handler failed");
    };
    handler();
    EXPECT_TRUE(started);
    EXPECT_TRUE(capture.reports.empty());
    gate.Complete();
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0], "InvalidState: handler failed");
}

TEST(AsyncLock, WaitersTakeTheLockInArrivalOrder) {
    AsyncLock lock;
    std::vector<int> order;
    Gate first;
    auto holding = [&]() -> Task<void> {
        // The guard is a local of the coroutine, so the lock stays held across the await below and
        // is released when the body ends.
        auto guard = co_await lock.AcquireAsync();
        order.push_back(1);
        co_await first;
        order.push_back(2);
    };
    auto waiting = [&](int mark) -> Task<void> {
        auto guard = co_await lock.AcquireAsync();
        order.push_back(mark);
    };
    auto holder = holding();
    auto second = waiting(3);
    auto third = waiting(4);
    EXPECT_EQ(order, (std::vector<int>{1}));
    // Sets off the whole chain within this call: the holder adds 2 and drops its guard, the first
    // waiter adds 3 and drops its own, then the second adds 4.
    first.Complete();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(second.IsDone() && third.IsDone());
    EXPECT_FALSE(lock.IsLocked());
}
