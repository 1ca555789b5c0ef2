/*
 * Keeps one scheduler pointer per thread and one error handler for the whole process. The pointer
 * needs no lock, since a thread reaches only its own copy, while the handler is read and replaced
 * under a mutex.
 */
#include "platform/foundation/Scheduler.h"

#include "platform/foundation/PlatformError.h"
#include "platform/foundation/UnhandledError.h"

#include <cstdio>
#include <mutex>

namespace vek::foundation {

namespace {
thread_local Scheduler* currentScheduler = nullptr;

std::mutex handlerMutex;
// A function-local static is built on first use, so the handler can be set even during static
// initialisation elsewhere.
UnhandledErrorHandler& Handler() {
    static UnhandledErrorHandler handler;
    return handler;
}
} // namespace

Scheduler* Scheduler::Current() noexcept { return currentScheduler; }

Scheduler* Scheduler::SetCurrent(Scheduler* scheduler) noexcept {
    Scheduler* previous = currentScheduler;
    currentScheduler = scheduler;
    return previous;
}

UnhandledErrorHandler SetUnhandledErrorHandler(UnhandledErrorHandler handler) {
    std::lock_guard lock(handlerMutex);
    auto previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

// Rethrows to recover the concrete type, so the pointer must not be null.
std::string DescribeError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const PlatformError& e) {
        return std::string(ToString(e.Kind())) + ": " + e.what();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

void ReportUnhandledError(std::exception_ptr error) noexcept {
    UnhandledErrorHandler handler;
    {
        std::lock_guard lock(handlerMutex);
        // The handler is copied and then called without the lock, so it may itself call
        // SetUnhandledErrorHandler without deadlocking.
        handler = Handler();
    }
    try {
        if (handler) {
            handler(error);
            return;
        }
        std::fprintf(stderr, "vek-camera: unhandled error: %s\n", DescribeError(error).c_str());
    } catch (...) {
        std::fprintf(stderr, "vek-camera: the unhandled-error handler failed\n");
    }
}

} // namespace vek::foundation
