/*
 * Keeps two process-wide tables, one of fetched values and one of running fetches, and carries a
 * query from the second to the first. The fetch template asks join for a fetch to wait on and
 * calls start only when there is none; peek reads finished values through entry. No lock is taken,
 * so calls have to come from one thread.
 */
#include "core/query/querycache.h"

#include <QDateTime>

namespace velmora {

std::function<qint64()> QueryCache::now = [] { return QDateTime::currentMSecsSinceEpoch(); };

QHash<QString, QueryCache::Entry> &QueryCache::entries()
{
    static QHash<QString, Entry> table;
    return table;
}

QHash<QString, std::shared_ptr<QueryCache::Running>> &QueryCache::inflight()
{
    static QHash<QString, std::shared_ptr<Running>> table;
    return table;
}

const QueryCache::Entry *QueryCache::entry(const QString &key)
{
    auto it = entries().constFind(key);
    // The pointer leads into the table and holds only until the next insert or erase; peek copies
    // the value out at once.
    return it == entries().cend() ? nullptr : &*it;
}

std::shared_ptr<QueryCache::Running> QueryCache::join(const QString &key)
{
    auto it = inflight().constFind(key);
    if (it != inflight().cend() && (*it)->authVersion == currentAuthVersion())
        return *it;
    return nullptr;
}

std::shared_ptr<QueryCache::Running> QueryCache::start(const QString &key, QCoro::Task<std::any> task)
{
    auto running = std::make_shared<Running>();
    running->authVersion = currentAuthVersion();
    // A fetch of an earlier sign-in may still run under this key; it goes on
    // but nobody joins it any more.
    inflight().insert(key, running);

    [](QString key, std::shared_ptr<Running> running, QCoro::Task<std::any> task) -> QCoro::Task<> {
        try {
            running->value = co_await std::move(task);
            // Checked again after the wait, since the sign-in may have changed meanwhile. The
            // entry's age counts from this moment, not from the start of the fetch.
            if (running->authVersion == currentAuthVersion())
                entries().insert(key, Entry{now(), running->authVersion, running->value});
        } catch (...) {
            running->error = std::current_exception();
        }
        auto &table = inflight();
        // A newer fetch may have taken over the key, so the record is removed only when it is this
        // fetch's own.
        if (auto it = table.find(key); it != table.end() && *it == running)
            table.erase(it);
        running->done = true;
        emit running->finished();
    }(key, running, std::move(task));
    return running;
}

void QueryCache::invalidate(const std::function<bool(const QString &)> &test)
{
    auto &table = entries();
    for (auto it = table.begin(); it != table.end();) {
        if (test(it.key()))
            it = table.erase(it);
        else
            ++it;
    }
}

void QueryCache::clear()
{
    entries().clear();
}

bool QueryCache::isRunning(const QString &key)
{
    return inflight().contains(key);
}

qsizetype QueryCache::size()
{
    return entries().size();
}

} // namespace velmora
