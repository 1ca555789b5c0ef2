// Suspension: the operation handed to Suspending handlers and the deferrals that hold it open.
#pragma once

#include "platform/foundation/Clock.h"

#include <coroutine>
#include <functional>
#include <memory>
#include <mutex>

namespace vek::ui {

class SuspendingOperation;

// Holds the suspension open until completed. Completing twice is harmless; a deferral dropped
// without being completed counts as completed, so a lost deferral cannot hold the application
// in suspension for ever.
class SuspendingDeferral {
public:
    explicit SuspendingDeferral(std::shared_ptr<SuspendingOperation> operation)
        : _operation(std::move(operation)) {}
    ~SuspendingDeferral();
    SuspendingDeferral(const SuspendingDeferral&) = delete;
    SuspendingDeferral& operator=(const SuspendingDeferral&) = delete;
    void Complete();

private:
    std::shared_ptr<SuspendingOperation> _operation;
    bool _completed = false;
};

class SuspendingOperation : public std::enable_shared_from_this<SuspendingOperation> {
public:
    explicit SuspendingOperation(foundation::TimePoint deadline) : _deadline(deadline) {}

    std::shared_ptr<SuspendingDeferral> GetDeferral();
    foundation::TimePoint Deadline() const { return _deadline; }

    // For the host: the handlers have run; `done` runs once every deferral is completed (at once
    // when none is outstanding).
    void Seal(std::function<void()> done);
    int Outstanding() const;
    // How many deferrals were taken so far, completed or not.
    int Taken() const;

private:
    friend class SuspendingDeferral;
    void DeferralCompleted();

    foundation::TimePoint _deadline;
    mutable std::mutex _mutex;
    int _outstanding = 0;
    int _taken = 0;
    bool _sealed = false;
    std::function<void()> _done;
};

class SuspendingEventArgs {
public:
    explicit SuspendingEventArgs(std::shared_ptr<ui::SuspendingOperation> operation)
        : _operation(std::move(operation)) {}
    std::shared_ptr<ui::SuspendingOperation> SuspendingOperation() const { return _operation; }

private:
    std::shared_ptr<ui::SuspendingOperation> _operation;
};

} // namespace vek::ui
