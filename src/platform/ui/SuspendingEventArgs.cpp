/*
 * Counts deferrals under a mutex and runs the host's callback once the operation is sealed and
 * none is outstanding. Whichever comes last, Seal or the final completion, runs it on its own
 * thread.
 */
#include "platform/ui/SuspendingEventArgs.h"

namespace vek::ui {

SuspendingDeferral::~SuspendingDeferral() {
    Complete();
}

void SuspendingDeferral::Complete() {
    if (_completed) {
        return;
    }
    _completed = true;
    _operation->DeferralCompleted();
}

std::shared_ptr<SuspendingDeferral> SuspendingOperation::GetDeferral() {
    {
        std::lock_guard lock(_mutex);
        ++_outstanding;
        ++_taken;
    }
    return std::make_shared<SuspendingDeferral>(shared_from_this());
}

int SuspendingOperation::Outstanding() const {
    std::lock_guard lock(_mutex);
    return _outstanding;
}

int SuspendingOperation::Taken() const {
    std::lock_guard lock(_mutex);
    return _taken;
}

void SuspendingOperation::Seal(std::function<void()> done) {
    std::function<void()> now;
    {
        std::lock_guard lock(_mutex);
        _sealed = true;
        // Deferrals may all have completed before sealing; no later completion would then run the
        // callback, so it runs from here.
        if (_outstanding == 0) {
            now = std::move(done);
        } else {
            _done = std::move(done);
        }
    }
    if (now) {
        now();
    }
}

void SuspendingOperation::DeferralCompleted() {
    std::function<void()> done;
    {
        std::lock_guard lock(_mutex);
        if (--_outstanding == 0 && _sealed) {
            done = std::move(_done);
            _done = nullptr;
        }
    }
    // Called after the lock is released, because the callback may query this operation and the
    // mutex is not recursive.
    if (done) {
        done();
    }
}

} // namespace vek::ui
