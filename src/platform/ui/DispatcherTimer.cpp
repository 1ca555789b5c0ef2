/*
 * Turns the dispatcher's one-shot callbacks into a repeating Tick. Start arms one callback, and
 * Fire arms the next before raising Tick, until Stop. At most one id is held in _pending, where
 * zero means none, and _generation marks which arming is current.
 */
#include "platform/ui/DispatcherTimer.h"

#include "platform/foundation/PlatformError.h"

namespace vek::ui {

DispatcherTimer::DispatcherTimer() : DispatcherTimer(CoreDispatcher::GetForCurrentThread()) {}

DispatcherTimer::DispatcherTimer(std::shared_ptr<CoreDispatcher> dispatcher)
    : _dispatcher(std::move(dispatcher)) {
    if (!_dispatcher) {
        foundation::Throw(foundation::ErrorKind::InvalidState, "a DispatcherTimer needs a dispatcher thread");
    }
}

DispatcherTimer::~DispatcherTimer() {
    if (_pending != 0) {
        _dispatcher->CancelTimer(_pending);
    }
}

void DispatcherTimer::Interval(TimeSpan interval) {
    if (interval < TimeSpan::zero()) {
        foundation::Throw(foundation::ErrorKind::InvalidArgument, "a timer interval cannot be negative");
    }
    _interval = interval;
    // A running timer starts over with the new interval, counted from now.
    if (_enabled) {
        Arm();
    }
}

void DispatcherTimer::Start() {
    _enabled = true;
    Arm();
}

void DispatcherTimer::Stop() {
    _enabled = false;
    // A callback from an earlier arming carries an older number, so Fire ignores it.
    ++_generation;
    if (_pending != 0) {
        _dispatcher->CancelTimer(_pending);
        _pending = 0;
    }
}

void DispatcherTimer::Arm() {
    if (_pending != 0) {
        _dispatcher->CancelTimer(_pending);
    }
    uint64_t generation = ++_generation;
    // The destructor cancels the pending timer, so the raw pointer never outlives the object.
    _pending =
        _dispatcher->ScheduleAt(_dispatcher->Now() + _interval, [this, generation] { Fire(generation); });
}

void DispatcherTimer::Fire(uint64_t generation) {
    if (!_enabled || generation != _generation) {
        return;
    }
    // This id has already fired, so it is cleared to keep Arm from cancelling it.
    _pending = 0;
    // Re-arm before raising so a handler that stops the timer wins.
    Arm();
    Tick.Raise(this, nullptr);
}

} // namespace vek::ui
