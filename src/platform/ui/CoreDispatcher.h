// The UI thread's dispatcher: a queue of work and timers driven by a clock. The application runs
// it as a loop on the UI thread; tests drive it by hand (RunUntilIdle, AdvanceBy on a manual clock).
#pragma once

#include "platform/foundation/Clock.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Task.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace vek::ui {

using foundation::TimePoint;
using foundation::TimeSpan;

enum class CoreDispatcherPriority { Idle = -2, Low = -1, Normal = 0, High = 1 };

class CoreDispatcher final : public foundation::Scheduler,
                             public std::enable_shared_from_this<CoreDispatcher> {
public:
    explicit CoreDispatcher(std::shared_ptr<foundation::Clock> clock);
    ~CoreDispatcher() override;

    // The dispatcher bound to the calling thread, or null.
    static std::shared_ptr<CoreDispatcher> GetForCurrentThread();
    // Binds this dispatcher to the calling thread: it becomes its UI thread.
    void BindToCurrentThread();

    bool HasThreadAccess() const;
    foundation::Clock& Clock() const { return *_clock; }
    TimePoint Now() const { return _clock->Now(); }

    // Scheduler: queue at Normal priority.
    void Post(std::function<void()> work) override;
    void Post(CoreDispatcherPriority priority, std::function<void()> work);

    // Runs `callback` on the UI thread; the task completes (with the callback's error, if any) once
    // it has run. Awaited from the UI thread it resumes there; from another thread, on the UI thread
    // right after the callback.
    foundation::Task<void> RunAsync(CoreDispatcherPriority priority, std::function<void()> callback);

    // Timers fire on the UI thread in due order.
    using TimerId = uint64_t;
    TimerId ScheduleAt(TimePoint due, std::function<void()> callback);
    void CancelTimer(TimerId id);
    std::optional<TimePoint> NextTimerDue() const;
    // While paused no timer fires, and each keeps the time it had left: the application is
    // suspended. Work posted still runs.
    void PauseTimers();
    void ResumeTimers();
    bool TimersPaused() const;

    // Runs the work queued now and the timers due now; returns how many items ran.
    size_t RunPending();
    // Runs until nothing is queued and no timer is due at the clock's present time.
    void RunUntilIdle();
    // Manual clock only: moves time forward to now + span, firing each timer at its own due time.
    void AdvanceBy(TimeSpan span);
    // Blocking loop for the application: runs work and timers until Quit.
    void Run();
    void Quit();
    bool QuitRequested() const;

    // Called (from any thread) whenever work is posted, so an outer event loop can wake up.
    void SetWakeup(std::function<void()> wakeup);

private:
    static void RunGuarded(const std::function<void()>& work);
    bool PopWork(std::function<void()>& work);
    bool PopDueTimer(TimePoint now, std::function<void()>& callback);

    std::shared_ptr<foundation::Clock> _clock;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _queues[4];
    std::multimap<TimePoint, std::pair<TimerId, std::function<void()>>> _timers;
    TimerId _lastTimer = 0;
    std::optional<TimePoint> _timersPausedAt;
    std::thread::id _thread;
    bool _quit = false;
    std::function<void()> _wakeup;
};

} // namespace vek::ui
