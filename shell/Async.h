#pragma once

#include <QCoroTask>
#include <QEventLoop>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

// Helpers for running coroutines from places that are not coroutines themselves.
namespace kelo {

// Runs `task` to completion in a nested event loop and returns its result, rethrowing its exception.
// (QCoro::waitFor of this QCoro version never returns when the task throws.) For tests and start-up.
template <typename T> T waitFor(QCoro::Task<T> task)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                result.emplace(true);
            } else {
                result.emplace(co_await std::move(task));
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done) {
        loop.exec();
    }
    if (error) {
        std::rethrow_exception(error);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*result);
    }
}

// Starts `task` without awaiting it. An exception never escapes into the event loop: it goes to
// `onError` (which must not throw).
inline void startDetached(QCoro::Task<> task, std::function<void(std::exception_ptr)> onError)
{
    [](QCoro::Task<> inner, std::function<void(std::exception_ptr)> report) -> QCoro::Task<> {
        try {
            co_await std::move(inner);
        } catch (...) {
            if (report) {
                report(std::current_exception());
            }
        }
    }(std::move(task), std::move(onError));
}

} // namespace kelo
