/*
 * Keeps the process-wide executor and runs a pool whose workers take items from one shared queue
 * in the order submitted. Submit queues an item and wakes one worker; the destructor raises the
 * stop flag, wakes them all and joins.
 */
#include "platform/foundation/Executor.h"

#include <algorithm>

namespace vek::foundation {

namespace {
std::mutex defaultMutex;
std::shared_ptr<Executor>& DefaultSlot() {
    static std::shared_ptr<Executor> executor = std::make_shared<InlineExecutor>();
    return executor;
}
} // namespace

std::shared_ptr<Executor> Executor::Default() {
    std::lock_guard lock(defaultMutex);
    return DefaultSlot();
}

void Executor::SetDefault(std::shared_ptr<Executor> executor) {
    std::lock_guard lock(defaultMutex);
    // Null installs a fresh inline executor, so Default never returns null.
    DefaultSlot() = executor ? std::move(executor) : std::make_shared<InlineExecutor>();
}

ThreadPoolExecutor::ThreadPoolExecutor(unsigned threads) {
    if (threads == 0) {
        // hardware_concurrency may report 0 when the count is unknown, which becomes 2 here; 16
        // becomes 8.
        threads = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
    }
    for (unsigned i = 0; i < threads; ++i) {
        _workers.emplace_back([this] { WorkerLoop(); });
    }
}

ThreadPoolExecutor::~ThreadPoolExecutor() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    for (auto& worker : _workers) {
        worker.join();
    }
}

void ThreadPoolExecutor::Submit(std::function<void()> work) {
    {
        std::lock_guard lock(_mutex);
        _queue.push_back(std::move(work));
    }
    _wake.notify_one();
}

void ThreadPoolExecutor::WorkerLoop() {
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
            // The wait ends with an empty queue only when stopping, so testing the queue instead
            // of the flag lets queued work finish first.
            if (_queue.empty()) {
                return;
            }
            work = std::move(_queue.front());
            _queue.pop_front();
        }
        // Runs unlocked, so work may call Submit. It must not throw: an exception leaving a
        // thread's function ends the process.
        work();
    }
}

} // namespace vek::foundation
