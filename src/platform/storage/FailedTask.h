// A task that has already failed with the given error: lets an operation that is not itself a
// coroutine report a refused argument through its task, as the coroutine would.
//
// The storage operations hand their arguments to RunOnExecutorAsync from plain functions: GCC 12
// mishandles a lambda init-capture that moves from a coroutine's own parameter (it moves from
// the caller's object while the frame keeps its copy), which double-frees strings.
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
