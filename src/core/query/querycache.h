#pragma once

#include "core/base/errors.h"
#include "core/boot/seams.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QHash>
#include <QObject>

#include <any>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {

// A running fetch of the query cache; every caller that joined it waits for
// finished().
class RunningQuery : public QObject
{
    Q_OBJECT
public:
    int authVersion = 0;
    bool done = false;
    std::any value;
    std::exception_ptr error;
signals:
    void finished();
};

// The process-wide memory of fetched values by key, with the time of each
// fetch, and the fetches that are running. One fetch runs per key at a time;
// whoever asks for a key meanwhile waits for that fetch.
//
// Every fetch and entry is tagged with the sign-in (authVersion) it was made
// under: a fetch of an earlier sign-in is never joined, and neither stored nor
// found once the sign-in has changed, so one account's answers never show
// under another.
class QueryCache
{
public:
    QueryCache() = delete;

    // The clock of the entries, in milliseconds; tests move it.
    static std::function<qint64()> now;

    using Running = RunningQuery;

    // Answers the running fetch of the key (of this sign-in) when there is
    // one, else runs the fetcher and stores its value when it succeeds. A
    // failure reaches every caller and leaves the entries as they were.
    template <class T>
    static QCoro::Task<T> fetch(QString key, std::function<QCoro::Task<T>()> fetcher);

    // The value of the key when it is a T of this sign-in and, with an age
    // limit, not older than that.
    template <class T>
    static std::optional<T> peek(const QString &key, std::optional<std::chrono::milliseconds> maxAge = {});

    // Removes the entries whose key passes; running fetches go on.
    static void invalidate(const std::function<bool(const QString &key)> &test);
    static void clear();

    static bool isRunning(const QString &key);
    static qsizetype size();

private:
    struct Entry
    {
        qint64 at = 0;
        int authVersion = 0;
        std::any data;
    };

    static QHash<QString, Entry> &entries();
    static QHash<QString, std::shared_ptr<Running>> &inflight();
    static std::shared_ptr<Running> join(const QString &key);
    static std::shared_ptr<Running> start(const QString &key, QCoro::Task<std::any> task);
    static const Entry *entry(const QString &key);

    template <class T>
    static QCoro::Task<std::any> erase(std::function<QCoro::Task<T>()> fetcher)
    {
        auto task = fetcher();
        T value = co_await std::move(task);
        co_return std::any(std::move(value));
    }
};

template <class T>
QCoro::Task<T> QueryCache::fetch(QString key, std::function<QCoro::Task<T>()> fetcher)
{
    std::shared_ptr<Running> running = join(key);
    if (!running) {
        auto task = erase<T>(std::move(fetcher));
        running = start(key, std::move(task));
    }
    if (!running->done) {
        auto finished = qCoro(running.get(), &Running::finished);
        co_await std::move(finished);
    }
    if (running->error)
        std::rethrow_exception(running->error);
    if (const T *value = std::any_cast<T>(&running->value))
        co_return *value;
    throw StateError(QStringLiteral("query ") + key + QStringLiteral(" holds a value of another type"));
}

template <class T>
std::optional<T> QueryCache::peek(const QString &key, std::optional<std::chrono::milliseconds> maxAge)
{
    const Entry *e = entry(key);
    if (!e || e->authVersion != currentAuthVersion())
        return std::nullopt;
    if (maxAge && now() - e->at > maxAge->count())
        return std::nullopt;
    if (const T *value = std::any_cast<T>(&e->data))
        return *value;
    return std::nullopt;
}

} // namespace velmora
