// A task that has already failed with the given error: lets an operation that is not itself a
// coroutine report a refused argument through its task, as the coroutine would.
//
// The storage operations return the task of RunOnExecutorAsync from plain functions instead of
// awaiting it in a coroutine: GCC 12 destroys a lambda temporary twice when it is passed by value
// to a coroutine inside a co_await expression (`co_await RunOnExecutorAsync([s] {...})`), which
// double-frees whatever the lambda captured.
#pragma once

#include "platform/foundation/Task.h"

#include <exception>

namespace vek::storage {

template <class T> foundation::Task<T> FailedTask(std::exception_ptr error) {
    std::rethrow_exception(error);
    if constexpr (std::is_void_v<T>) {
        co_return;
    } else {
        co_return T{};
    }
}

} // namespace vek::storage
