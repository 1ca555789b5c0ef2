// Where a suspended coroutine resumes: the scheduler (dispatcher) whose loop runs on the current thread.
#pragma once

#include <coroutine>
#include <functional>

namespace vek::foundation {

class Scheduler {
public:
    virtual ~Scheduler() = default;
    // Queues work to run on the scheduler's own thread; callable from any thread.
    virtual void Post(std::function<void()> work) = 0;

    // The scheduler bound to the calling thread, or null on threads without one (pool threads,
    // device threads).
    static Scheduler* Current() noexcept;
    // Binds `scheduler` to the calling thread (null unbinds); returns the previous binding.
    static Scheduler* SetCurrent(Scheduler* scheduler) noexcept;
};

// Binds a scheduler to this thread for the life of the object.
class SchedulerScope {
public:
    explicit SchedulerScope(Scheduler* scheduler) : _previous(Scheduler::SetCurrent(scheduler)) {}
    ~SchedulerScope() { Scheduler::SetCurrent(_previous); }
    SchedulerScope(const SchedulerScope&) = delete;
    SchedulerScope& operator=(const SchedulerScope&) = delete;

private:
    Scheduler* _previous;
};

// co_await ResumeOn(scheduler): continues the coroutine on that scheduler's thread (always by
// posting, so the step runs after what is already queued there).
struct ResumeOn {
    Scheduler* scheduler;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        scheduler->Post([h] { h.resume(); });
    }
    void await_resume() const noexcept {}
};

} // namespace vek::foundation
