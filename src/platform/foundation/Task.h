// Task<T>: an eager coroutine. Calling an ...Async operation runs it at once up to its first real
// suspension; awaiting a finished task does not suspend; a continuation resumes on the scheduler
// that was current when its coroutine suspended; a task dropped while running finishes on its own
// and reports an escaped error to the unhandled-error handler.
//
// GCC 12 may copy an awaited lvalue (for example a member reached through a lambda capture) into
// the coroutine frame. Awaitables of this project are therefore always prvalues: an object that is
// awaited hands out a fresh awaiter from operator co_await.
// GCC 12 also destroys a lambda twice when it is a temporary inside a co_await expression
// (`co_await RunOnExecutorAsync([p] {...})`, or a lambda converted to std::function there): name
// the lambda first and move it in.
#pragma once

#include "platform/foundation/PlatformError.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/UnhandledError.h"

#include <atomic>
#include <coroutine>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace vek::foundation {

template <class T = void> class Task;

namespace detail {

// What an awaiting coroutine leaves in the promise of the task it waits for.
struct Continuation {
    std::coroutine_handle<> handle;
    Scheduler* scheduler = nullptr;
};

inline Continuation doneMarker;     // the task has finished
inline Continuation detachedMarker; // nobody holds the task any more

class PromiseBase {
public:
    std::suspend_never initial_suspend() noexcept { return {}; }

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class P> std::coroutine_handle<> await_suspend(std::coroutine_handle<P> self) noexcept {
            PromiseBase& promise = self.promise();
            Continuation* waiting = promise._state.exchange(&doneMarker, std::memory_order_acq_rel);
            if (waiting == nullptr) {
                return std::noop_coroutine(); // the owner reads the result later
            }
            if (waiting == &detachedMarker) {
                if (promise._error) {
                    ReportUnhandledError(promise._error);
                }
                self.destroy();
                return std::noop_coroutine();
            }
            Scheduler* target = waiting->scheduler;
            if (target != nullptr && target != Scheduler::Current()) {
                std::coroutine_handle<> resume = waiting->handle;
                target->Post([resume] { resume.resume(); });
                return std::noop_coroutine();
            }
            return waiting->handle; // symmetric transfer: no stack growth along a chain
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { _error = std::current_exception(); }

    bool IsDone() const noexcept { return _state.load(std::memory_order_acquire) == &doneMarker; }

    // False when the task finished before the waiter could register: resume it at once.
    bool RegisterWaiter(Continuation* waiter) noexcept {
        Continuation* expected = nullptr;
        return _state.compare_exchange_strong(expected, waiter, std::memory_order_acq_rel,
                                              std::memory_order_acquire);
    }
    // True when the coroutine had already finished and the caller must destroy it.
    bool Detach() noexcept {
        Continuation* previous = _state.exchange(&detachedMarker, std::memory_order_acq_rel);
        return previous == &doneMarker;
    }

    void RethrowIfFailed() {
        _observed = true;
        if (_error) {
            std::rethrow_exception(_error);
        }
    }
    bool HasUnobservedError() const noexcept { return _error && !_observed; }
    std::exception_ptr Error() const noexcept { return _error; }

private:
    std::atomic<Continuation*> _state{nullptr};
    std::exception_ptr _error;
    bool _observed = false;
};

template <class T> class Promise : public PromiseBase {
public:
    Task<T> get_return_object() noexcept;
    template <class U> void return_value(U&& value) { _value.emplace(std::forward<U>(value)); }
    T TakeValue() {
        RethrowIfFailed();
        return std::move(*_value);
    }

private:
    std::optional<T> _value;
};

template <> class Promise<void> : public PromiseBase {
public:
    Task<void> get_return_object() noexcept;
    void return_void() noexcept {}
    void TakeValue() { RethrowIfFailed(); }
};

} // namespace detail

template <class T> class [[nodiscard]] Task {
public:
    using promise_type = detail::Promise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle handle) noexcept : _handle(handle) {}
    Task(Task&& other) noexcept : _handle(std::exchange(other._handle, nullptr)) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            Release();
            _handle = std::exchange(other._handle, nullptr);
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Release(); }

    bool Valid() const noexcept { return static_cast<bool>(_handle); }
    bool IsDone() const noexcept { return _handle && _handle.promise().IsDone(); }
    // The error the task ended with, or null; does not count as observing it.
    std::exception_ptr Error() const noexcept { return IsDone() ? _handle.promise().Error() : nullptr; }
    // The result of a finished task (rethrows its error). Throws InvalidState while it runs.
    T Get() {
        if (!IsDone()) {
            Throw(ErrorKind::InvalidState, "the task has not finished");
        }
        return _handle.promise().TakeValue();
    }

    class Awaiter {
    public:
        explicit Awaiter(Handle handle) : _handle(handle) {}
        bool await_ready() const noexcept { return _handle.promise().IsDone(); }
        bool await_suspend(std::coroutine_handle<> waiting) noexcept {
            _continuation.handle = waiting;
            _continuation.scheduler = Scheduler::Current();
            return _handle.promise().RegisterWaiter(&_continuation);
        }
        T await_resume() { return _handle.promise().TakeValue(); }

    private:
        Handle _handle;
        detail::Continuation _continuation;
    };

    Awaiter operator co_await() const& {
        if (!_handle) {
            Throw(ErrorKind::InvalidState, "awaiting an empty task");
        }
        return Awaiter(_handle);
    }

private:
    void Release() noexcept {
        if (!_handle) {
            return;
        }
        auto& promise = _handle.promise();
        if (promise.Detach()) {
            if (promise.HasUnobservedError()) {
                ReportUnhandledError(promise.Error());
            }
            _handle.destroy();
        }
        _handle = nullptr;
    }

    Handle _handle;
};

namespace detail {
template <class T> Task<T> Promise<T>::get_return_object() noexcept {
    return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}
inline Task<void> Promise<void>::get_return_object() noexcept {
    return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}
} // namespace detail

// Starts a task that nobody awaits, as an event handler does: it runs on by itself, and an error
// that escapes it goes to the unhandled-error handler instead of ending the process.
template <class T> void Spawn(Task<T>&& task) { Task<T> dropped(std::move(task)); }

// The return type of an event handler that does asynchronous work, which the raiser never waits
// for: the handler runs at once up to its first suspension, then goes on by itself; an error that
// escapes it goes to the unhandled-error handler.
struct FireAndForget {
    struct promise_type {
        FireAndForget get_return_object() const noexcept { return {}; }
        std::suspend_never initial_suspend() const noexcept { return {}; }
        std::suspend_never final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() const noexcept { ReportUnhandledError(std::current_exception()); }
    };
};

// A task that has already finished with `value`.
template <class T> Task<std::decay_t<T>> FromResult(T&& value) { co_return std::forward<T>(value); }
inline Task<void> CompletedTask() { co_return; }

} // namespace vek::foundation
