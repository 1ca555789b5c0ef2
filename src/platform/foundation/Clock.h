// Steady time for dispatchers, timers, animations and frame pacing. The application uses the
// system's steady clock; tests and the headless runner use a manual clock that only moves when told.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace vek::foundation {

// The platform's time span: 100-nanosecond ticks.
using TimeSpan = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
using TimePoint = std::chrono::time_point<std::chrono::steady_clock, TimeSpan>;

constexpr TimeSpan Milliseconds(int64_t ms) { return std::chrono::duration_cast<TimeSpan>(std::chrono::milliseconds(ms)); }
constexpr TimeSpan Seconds(int64_t s) { return std::chrono::duration_cast<TimeSpan>(std::chrono::seconds(s)); }
constexpr double ToMilliseconds(TimeSpan t) { return std::chrono::duration<double, std::milli>(t).count(); }

class Clock {
public:
    virtual ~Clock() = default;
    virtual TimePoint Now() const = 0;
    virtual bool IsManual() const { return false; }
};

class SteadyClock final : public Clock {
public:
    TimePoint Now() const override {
        return std::chrono::time_point_cast<TimeSpan>(std::chrono::steady_clock::now());
    }
};

class ManualClock final : public Clock {
public:
    TimePoint Now() const override { return TimePoint(TimeSpan(_ticks.load(std::memory_order_acquire))); }
    bool IsManual() const override { return true; }
    void Set(TimePoint t) { _ticks.store(t.time_since_epoch().count(), std::memory_order_release); }
    void Advance(TimeSpan d) { _ticks.fetch_add(d.count(), std::memory_order_acq_rel); }

private:
    // Starts away from zero so that "time zero" never doubles as "never".
    std::atomic<int64_t> _ticks{Seconds(1000).count()};
};

} // namespace vek::foundation
