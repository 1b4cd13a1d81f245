/*
 * Stores query results by key and tracks the fetches that are still running, with each finished
 * value wrapped in a std::any. start launches a fetch and records it, join hands it to later
 * callers of the same sign-in, and on success the value moves to the entry table. Age and sign-in
 * of an entry are tested when peek reads it, so outdated entries stay until they are overwritten,
 * invalidated or cleared.
 */
#include "core/querycache.h"

#include <QDateTime>

namespace velmora {

namespace {

// Holds the running fetches only; finished values are in entryTable.
struct Entries
{
    QHash<QString, std::shared_ptr<QueryCache::Running>> inflight;
};

Entries &state()
{
    static Entries s;
    return s;
}

} // namespace

std::function<qint64()> QueryCache::now = [] { return QDateTime::currentMSecsSinceEpoch(); };

// The entries live in a function-local static of their own type so that the
// private Entry record stays private.
static QHash<QString, std::any> &entryTable()
{
    static QHash<QString, std::any> table;
    return table;
}

const QueryCache::Entry *QueryCache::entry(const QString &key)
{
    auto &table = entryTable();
    auto it = table.constFind(key);
    return it == table.cend() ? nullptr : std::any_cast<Entry>(&*it);
}

std::shared_ptr<QueryCache::Running> QueryCache::join(const QString &key)
{
    auto &inflight = state().inflight;
    auto it = inflight.constFind(key);
    if (it != inflight.cend() && (*it)->authVersion == currentAuthVersion())
        return *it;
    return nullptr;
}

std::shared_ptr<QueryCache::Running> QueryCache::start(const QString &key, QCoro::Task<std::any> task)
{
    auto running = std::make_shared<Running>();
    running->authVersion = currentAuthVersion();
    // A fetch of an earlier sign-in may still run under this key; it goes on
    // but nobody joins it any more.
    state().inflight.insert(key, running);

    // Everything is passed as a parameter because parameters live in the coroutine's frame, while
    // captures would be gone with this temporary lambda once the statement ends.
    [](QString key, std::shared_ptr<Running> running, QCoro::Task<std::any> task) -> QCoro::Task<> {
        try {
            running->value = co_await std::move(task);
            if (running->authVersion == currentAuthVersion())
                entryTable().insert(key, Entry{now(), running->authVersion, running->value});
        } catch (...) {
            running->error = std::current_exception();
        }
        auto &inflight = state().inflight;
        if (auto it = inflight.find(key); it != inflight.end() && *it == running)
            inflight.erase(it);
        // Set before the signal and after value or error: a fetch that ended without suspending
        // has already signalled, and callers then see done and don't wait.
        running->done = true;
        emit running->finished();
    }(key, running, std::move(task));
    return running;
}

void QueryCache::invalidate(const std::function<bool(const QString &)> &test)
{
    auto &table = entryTable();
    for (auto it = table.begin(); it != table.end();) {
        // The test must not change the cache itself, as that could invalidate the iterator.
        if (test(it.key()))
            it = table.erase(it);
        else
            ++it;
    }
}

void QueryCache::clear()
{
    entryTable().clear();
}

bool QueryCache::isRunning(const QString &key)
{
    // Looks at the key alone, so a fetch of an earlier sign-in counts as well.
    return state().inflight.contains(key);
}

qsizetype QueryCache::size()
{
    return entryTable().size();
}

} // namespace velmora
