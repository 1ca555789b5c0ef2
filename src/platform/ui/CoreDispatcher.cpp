/*
 * Runs posted work and timers on the thread that pumps it, while other threads may post, schedule
 * or cancel under one mutex. Work waits in four priority queues, and timers in a map ordered by
 * due time. RunPending runs a bounded batch of work and then the due timers; RunUntilIdle,
 * AdvanceBy and Run are built on it and share its order and error handling. Callbacks run with the
 * mutex released, so they can call back into the dispatcher.
 */
#include "platform/ui/CoreDispatcher.h"

#include "platform/foundation/PlatformError.h"
#include "platform/foundation/UnhandledError.h"

namespace vek::ui {

namespace {
// Weak, so binding does not keep the dispatcher alive; a thread without a live bound dispatcher
// gets null.
thread_local std::weak_ptr<CoreDispatcher> currentDispatcher;

struct PostAwaiter {
    CoreDispatcher* dispatcher;
    CoreDispatcherPriority priority;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) {
        // Queued even when the caller is already on the dispatcher's thread, so a RunAsync
        // callback never runs inline.
        dispatcher->Post(priority, [h] { h.resume(); });
    }
    void await_resume() const noexcept {}
};
} // namespace

CoreDispatcher::CoreDispatcher(std::shared_ptr<foundation::Clock> clock) : _clock(std::move(clock)) {}

CoreDispatcher::~CoreDispatcher() = default;

std::shared_ptr<CoreDispatcher> CoreDispatcher::GetForCurrentThread() {
    return currentDispatcher.lock();
}

void CoreDispatcher::BindToCurrentThread() {
    {
        std::lock_guard lock(_mutex);
        _thread = std::this_thread::get_id();
    }
    // Needs a shared_ptr to own the dispatcher already; otherwise the weak pointer stays empty.
    currentDispatcher = weak_from_this();
    foundation::Scheduler::SetCurrent(this);
}

bool CoreDispatcher::HasThreadAccess() const {
    std::lock_guard lock(_mutex);
    return _thread == std::this_thread::get_id();
}

void CoreDispatcher::Post(std::function<void()> work) {
    Post(CoreDispatcherPriority::Normal, std::move(work));
}

void CoreDispatcher::Post(CoreDispatcherPriority priority, std::function<void()> work) {
    std::function<void()> wakeup;
    {
        std::lock_guard lock(_mutex);
        // Queues: 0 High, 1 Normal, 2 Low, 3 Idle.
        int index = priority == CoreDispatcherPriority::High     ? 0
                    : priority == CoreDispatcherPriority::Normal ? 1
                    : priority == CoreDispatcherPriority::Low    ? 2
                                                                 : 3;
        _queues[index].push_back(std::move(work));
        // Copied under the lock and called after its release, so the wakeup may itself use the
        // dispatcher, and SetWakeup cannot replace it in mid-call.
        wakeup = _wakeup;
    }
    _wake.notify_all();
    if (wakeup) {
        wakeup();
    }
}

foundation::Task<void> CoreDispatcher::RunAsync(CoreDispatcherPriority priority,
                                                std::function<void()> callback) {
    co_await PostAwaiter{this, priority};
    callback();
}

CoreDispatcher::TimerId CoreDispatcher::ScheduleAt(TimePoint due, std::function<void()> callback) {
    std::function<void()> wakeup;
    TimerId id;
    {
        std::lock_guard lock(_mutex);
        id = ++_lastTimer;
        // Equal due times are allowed and keep their insertion order, so timers due together run
        // in the order they were scheduled.
        _timers.emplace(due, std::make_pair(id, std::move(callback)));
        wakeup = _wakeup;
    }
    _wake.notify_all();
    if (wakeup) {
        wakeup();
    }
    return id;
}

void CoreDispatcher::CancelTimer(TimerId id) {
    std::lock_guard lock(_mutex);
    // The map is ordered by due time, not by id, hence the linear search. An id whose timer has
    // already been taken out to run is not found, and nothing happens.
    for (auto it = _timers.begin(); it != _timers.end(); ++it) {
        if (it->second.first == id) {
            _timers.erase(it);
            return;
        }
    }
}

std::optional<TimePoint> CoreDispatcher::NextTimerDue() const {
    std::lock_guard lock(_mutex);
    if (_timers.empty() || _timersPausedAt) {
        return std::nullopt;
    }
    return _timers.begin()->first;
}

void CoreDispatcher::PauseTimers() {
    std::lock_guard lock(_mutex);
    // A second pause keeps the first starting point, so the whole span counts at resumption.
    if (!_timersPausedAt) {
        _timersPausedAt = _clock->Now();
    }
}

void CoreDispatcher::ResumeTimers() {
    std::function<void()> wakeup;
    {
        std::lock_guard lock(_mutex);
        if (!_timersPausedAt) {
            return;
        }
        // A timer due at 10 s, paused at 4 s and resumed at 9 s, becomes due at 15 s: the 6 s it
        // had left are kept.
        TimeSpan paused = _clock->Now() - *_timersPausedAt;
        _timersPausedAt.reset();
        // Every timer is due as much later as the pause lasted.
        std::multimap<TimePoint, std::pair<TimerId, std::function<void()>>> shifted;
        // Keys of a multimap cannot be changed in place, so the timers move to a new map.
        for (auto& [due, timer] : _timers) {
            shifted.emplace(due + paused, std::move(timer));
        }
        _timers = std::move(shifted);
        wakeup = _wakeup;
    }
    _wake.notify_all();
    if (wakeup) {
        wakeup();
    }
}

bool CoreDispatcher::TimersPaused() const {
    std::lock_guard lock(_mutex);
    return _timersPausedAt.has_value();
}

bool CoreDispatcher::PopWork(std::function<void()>& work) {
    std::lock_guard lock(_mutex);
    // The scan starts at High for each item, so High work posted by a running item goes ahead of
    // Normal work already waiting.
    for (auto& queue : _queues) {
        if (!queue.empty()) {
            work = std::move(queue.front());
            queue.pop_front();
            return true;
        }
    }
    return false;
}

bool CoreDispatcher::PopDueTimer(TimePoint now, std::function<void()>& callback) {
    std::lock_guard lock(_mutex);
    if (_timers.empty() || _timersPausedAt || _timers.begin()->first > now) {
        return false;
    }
    // Taken out of the map before it runs, so the callback can schedule or cancel timers freely.
    callback = std::move(_timers.begin()->second.second);
    _timers.erase(_timers.begin());
    return true;
}

// An error that escapes a work item or a timer has no caller to go to: it is reported, and the loop
// goes on, so one failing handler never ends the application.
void CoreDispatcher::RunGuarded(const std::function<void()>& work) {
    try {
        work();
    } catch (...) {
        foundation::ReportUnhandledError(std::current_exception());
    }
}

size_t CoreDispatcher::RunPending() {
    size_t queued;
    {
        std::lock_guard lock(_mutex);
        // Bounds the batch: with 3 items queued, at most 3 run here, even if they post more. What
        // is left over waits for the next call.
        queued = 0;
        for (auto& queue : _queues) {
            queued += queue.size();
        }
    }
    size_t ran = 0;
    std::function<void()> work;
    for (size_t i = 0; i < queued && PopWork(work); ++i) {
        RunGuarded(work);
        ++ran;
    }
    // Read once, after the work, so time passing during the callbacks makes no further timers due
    // in this call.
    TimePoint now = _clock->Now();
    std::function<void()> timer;
    while (PopDueTimer(now, timer)) {
        RunGuarded(timer);
        ++ran;
    }
    return ran;
}

void CoreDispatcher::RunUntilIdle() {
    // A guard against work that keeps re-posting itself forever at one instant of time.
    constexpr size_t kLimit = 10'000'000;
    size_t total = 0;
    for (;;) {
        size_t ran = RunPending();
        if (ran == 0) {
            return;
        }
        total += ran;
        if (total > kLimit) {
            foundation::Throw(foundation::ErrorKind::InvalidState, "the dispatcher never became idle");
        }
    }
}

void CoreDispatcher::AdvanceBy(TimeSpan span) {
    auto* manual = dynamic_cast<foundation::ManualClock*>(_clock.get());
    if (manual == nullptr) {
        foundation::Throw(foundation::ErrorKind::InvalidState, "AdvanceBy needs a manual clock");
    }
    // Fixed before any work runs, as the end point for the whole advance.
    TimePoint target = manual->Now() + span;
    // Work already queued may schedule timers that fall within the span, so it runs before time
    // moves.
    RunUntilIdle();
    for (;;) {
        auto next = NextTimerDue();
        if (!next || *next > target) {
            break;
        }
        // Time moves from one due time to the next, never back for an overdue timer. From 0 s with
        // a span of 4 s and timers at 2 s and 5 s, the first callback sees 2 s, the second timer
        // stays, and the clock ends at 4 s.
        if (*next > manual->Now()) {
            manual->Set(*next);
        }
        RunUntilIdle();
    }
    manual->Set(target);
    RunUntilIdle();
}

void CoreDispatcher::Run() {
    while (!QuitRequested()) {
        RunPending();
        std::unique_lock lock(_mutex);
        bool hasWork = false;
        for (auto& queue : _queues) {
            hasWork = hasWork || !queue.empty();
        }
        // Tested under the mutex that the wait releases atomically, so a Post or Quit arriving
        // after this test still wakes the loop.
        if (_quit || hasWork) {
            continue;
        }
        if (_timers.empty() || _timersPausedAt) {
            // No timeout is needed: Post, ScheduleAt, ResumeTimers and Quit each notify.
            _wake.wait(lock);
        } else if (_clock->IsManual()) {
            // Virtual time does not pass by waiting; an idle manual loop has nothing more to do.
            return;
        } else {
            TimePoint due = _timers.begin()->first;
            auto wait = due - _clock->Now();
            // An overdue timer skips the wait and is run by the next RunPending.
            if (wait > TimeSpan::zero()) {
                // A notification ends the wait early, so a newly scheduled, earlier timer is taken
                // into account on the next round.
                _wake.wait_for(lock, wait);
            }
        }
    }
}

void CoreDispatcher::Quit() {
    {
        std::lock_guard lock(_mutex);
        // Run tests this between batches, so a batch in progress is finished first.
        _quit = true;
    }
    _wake.notify_all();
}

bool CoreDispatcher::QuitRequested() const {
    std::lock_guard lock(_mutex);
    return _quit;
}

void CoreDispatcher::SetWakeup(std::function<void()> wakeup) {
    std::lock_guard lock(_mutex);
    // An empty function turns the wakeup off, since callers test it before calling.
    _wakeup = std::move(wakeup);
}

} // namespace vek::ui
