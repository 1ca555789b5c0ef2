// Where the blocking work of platform operations runs (encoding, file I/O, thumbnails). The
// application uses a thread pool; tests use the inline executor, which runs the work at once and
// still resumes the caller through its dispatcher, so every test is deterministic.
#pragma once

#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Task.h"

#include <condition_variable>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

namespace vek::foundation {

class Executor {
public:
    virtual ~Executor() = default;
    virtual void Submit(std::function<void()> work) = 0;

    // The process-wide executor; an inline executor until the host installs another.
    static std::shared_ptr<Executor> Default();
    static void SetDefault(std::shared_ptr<Executor> executor);
};

class InlineExecutor final : public Executor {
public:
    void Submit(std::function<void()> work) override { work(); }
};

class ThreadPoolExecutor final : public Executor {
public:
    explicit ThreadPoolExecutor(unsigned threads = 0);
    ~ThreadPoolExecutor() override; // finishes queued work, then joins
    void Submit(std::function<void()> work) override;

private:
    void WorkerLoop();

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _queue;
    bool _stopping = false;
    std::vector<std::thread> _workers;
};

namespace detail {
template <class F> class ExecutorAwaiter {
public:
    using Result = std::invoke_result_t<F&>;

    ExecutorAwaiter(std::shared_ptr<Executor> executor, F work)
        : _executor(std::move(executor)), _work(std::move(work)) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) {
        Scheduler* origin = Scheduler::Current();
        _executor->Submit([this, waiting, origin] {
            try {
                if constexpr (std::is_void_v<Result>) {
                    _work();
                } else {
                    _result.emplace(_work());
                }
            } catch (...) {
                _error = std::current_exception();
            }
            // Nothing of `this` is touched after the resume is handed on.
            if (origin != nullptr) {
                origin->Post([waiting] { waiting.resume(); });
            } else {
                waiting.resume();
            }
        });
    }
    Result await_resume() {
        if (_error) {
            std::rethrow_exception(_error);
        }
        if constexpr (!std::is_void_v<Result>) {
            return std::move(*_result);
        }
    }

private:
    struct Nothing {};
    std::shared_ptr<Executor> _executor;
    F _work;
    std::conditional_t<std::is_void_v<Result>, Nothing, std::optional<Result>> _result;
    std::exception_ptr _error;
};
} // namespace detail

// Runs `work` on the executor and resumes the caller where it suspended (through its dispatcher
// when it has one).
template <class F> auto RunOnExecutorAsync(F work, std::shared_ptr<Executor> executor = Executor::Default())
    -> Task<std::invoke_result_t<F&>> {
    co_return co_await detail::ExecutorAwaiter<F>(std::move(executor), std::move(work));
}

} // namespace vek::foundation
