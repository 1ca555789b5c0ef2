// A timer whose Tick is raised on the UI thread by the dispatcher of the thread that made it,
// driven by that dispatcher's clock.
#pragma once

#include "platform/foundation/Event.h"
#include "platform/ui/CoreDispatcher.h"

#include <memory>

namespace vek::ui {

class DispatcherTimer {
public:
    // Uses the calling thread's dispatcher; throws InvalidState on a thread without one.
    DispatcherTimer();
    explicit DispatcherTimer(std::shared_ptr<CoreDispatcher> dispatcher);
    ~DispatcherTimer();
    DispatcherTimer(const DispatcherTimer&) = delete;
    DispatcherTimer& operator=(const DispatcherTimer&) = delete;

    TimeSpan Interval() const { return _interval; }
    void Interval(TimeSpan interval);
    bool IsEnabled() const { return _enabled; }
    // Starts (or restarts) the interval from now.
    void Start();
    void Stop();

    // Sender: the timer; the second argument is the platform's empty event object.
    foundation::Event<DispatcherTimer*, const void*> Tick;

private:
    void Arm();
    void Fire(uint64_t generation);

    std::shared_ptr<CoreDispatcher> _dispatcher;
    TimeSpan _interval{0};
    bool _enabled = false;
    CoreDispatcher::TimerId _pending = 0;
    uint64_t _generation = 0;
};

} // namespace vek::ui
