// A lock for asynchronous sequences: Acquire is awaited and yields a guard; waiters take the lock
// in arrival order, each resuming where it waited (on its own dispatcher).
#pragma once

#include "platform/foundation/Scheduler.h"

#include <coroutine>
#include <deque>
#include <mutex>
#include <utility>

namespace vek::foundation {

class AsyncLock {
public:
    class Guard {
    public:
        Guard() = default;
        explicit Guard(AsyncLock* lock) : _lock(lock) {}
        Guard(Guard&& other) noexcept : _lock(std::exchange(other._lock, nullptr)) {}
        Guard& operator=(Guard&& other) noexcept {
            if (this != &other) {
                Unlock();
                _lock = std::exchange(other._lock, nullptr);
            }
            return *this;
        }
        ~Guard() { Unlock(); }
        void Unlock() {
            if (auto* lock = std::exchange(_lock, nullptr)) {
                lock->Release();
            }
        }

    private:
        AsyncLock* _lock = nullptr;
    };

    struct Awaiter {
        AsyncLock* lock;
        std::coroutine_handle<> handle;
        Scheduler* scheduler = nullptr;
        bool await_ready() { return lock->TryAcquire(); }
        bool await_suspend(std::coroutine_handle<> h) {
            handle = h;
            scheduler = Scheduler::Current();
            return lock->Enqueue(this);
        }
        Guard await_resume() { return Guard(lock); }
    };

    // co_await lock.AcquireAsync() -> Guard
    Awaiter AcquireAsync() { return Awaiter{this, {}, nullptr}; }
    bool IsLocked() const {
        std::lock_guard g(_mutex);
        return _locked;
    }

private:
    bool TryAcquire() {
        std::lock_guard g(_mutex);
        if (_locked) {
            return false;
        }
        _locked = true;
        return true;
    }
    // False when the lock was free after all: the awaiter holds it and goes on at once.
    bool Enqueue(Awaiter* waiter) {
        std::lock_guard g(_mutex);
        if (!_locked) {
            _locked = true;
            return false;
        }
        _waiters.push_back(waiter);
        return true;
    }
    void Release() {
        Awaiter* next = nullptr;
        {
            std::lock_guard g(_mutex);
            if (_waiters.empty()) {
                _locked = false;
                return;
            }
            next = _waiters.front(); // ownership passes straight to the next waiter
            _waiters.pop_front();
        }
        auto handle = next->handle;
        if (next->scheduler != nullptr) {
            next->scheduler->Post([handle] { handle.resume(); });
        } else {
            handle.resume();
        }
    }

    mutable std::mutex _mutex;
    bool _locked = false;
    std::deque<Awaiter*> _waiters;
};

} // namespace vek::foundation
