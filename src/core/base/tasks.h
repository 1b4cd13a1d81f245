#pragma once

#include "core/base/applog.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {

// Runs a task to its end without anyone awaiting it. A failure never crosses
// the event loop: it is logged as "Uncaught: " with the error and its stack.
template <class T>
void spawn(QCoro::Task<T> task)
{
    [](QCoro::Task<T> t) -> QCoro::Task<> {
        try {
            co_await std::move(t);
        } catch (...) {
            AppLog::uncaught(std::current_exception());
        }
    }(std::move(task));
}

// Runs a blocking job on the thread pool; the future holds its result. The
// job must not throw.
template <class T>
QFuture<T> offThread(std::function<T()> job)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, job = std::move(job)] {
        promise->addResult(job());
        promise->finish();
    });
    return future;
}

// Runs a nested event loop until the task ends and gives its result, or
// raises its failure. For start-up steps before the first frame, and tests.
template <class T>
T waitFor(QCoro::Task<T> task)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    auto runner = [&](QCoro::Task<T> t) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(t);
                result = true;
            } else {
                result = co_await std::move(t);
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner(std::move(task));
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

} // namespace velmora
