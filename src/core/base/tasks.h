#pragma once

#include "core/base/applog.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>

#include <coroutine>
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

// The awaitable of nextEmission() below.
template <class T, class Signal>
class NextEmission
{
public:
    NextEmission(T *object, Signal signal) : object_(object), signal_(signal) { }
    NextEmission(const NextEmission &) = delete;
    NextEmission &operator=(const NextEmission &) = delete;
    // Moved only before it is awaited.
    NextEmission(NextEmission &&) noexcept = default;
    NextEmission &operator=(NextEmission &&) noexcept = default;
    ~NextEmission()
    {
        QObject::disconnect(connection_);
        if (waiting_)
            *waiting_ = {};
    }

    bool await_ready() const noexcept { return object_.isNull(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        *waiting_ = handle;
        auto waiting = waiting_;
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(
            object_.data(), signal_, object_.data(),
            [waiting, connection](auto &&...) {
                QObject::disconnect(*connection);
                if (const std::coroutine_handle<> h = std::exchange(*waiting, {}))
                    h.resume();
            },
            Qt::QueuedConnection);
        connection_ = *connection;
    }
    void await_resume() const noexcept { }

private:
    QPointer<T> object_;
    Signal signal_;
    // Shared with the connection: a call queued by a second emission, or
    // after the waiting coroutine has gone, finds it empty.
    std::shared_ptr<std::coroutine_handle<>> waiting_ = std::make_shared<std::coroutine_handle<>>();
    QMetaObject::Connection connection_;
};

// Waits for the next emission of an object's signal (its arguments unread);
// at once when the object is gone. Every emission reaches the waiter through
// the event loop, and unlike qCoro(object, signal) a second emission queued
// before the first was delivered resumes nothing, even after the waiting
// coroutine has ended.
template <class T, class Signal>
NextEmission<T, Signal> nextEmission(T *object, Signal signal)
{
    return NextEmission<T, Signal>(object, signal);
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
