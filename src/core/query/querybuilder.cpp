/*
 * Holds the current state and value of one query and keeps them in step with its description and
 * the session. The first description starts a load; later ones load again if the key differs, as
 * do a new auth version and refetch. Each load shows what the cache or the initial data offers,
 * then fetches through QueryCache unless the cached value is fresh enough. Loads can overlap, so
 * each takes a number from sequence_ and the latest alone may set the outcome.
 */
#include "core/query/querybuilder.h"

#include "core/base/applog.h"
#include "core/base/errors.h"
#include "core/base/tasks.h"
#include "core/json/jsonvariant.h"
#include "core/query/querycache.h"

namespace velmora {

QueryBuilder::QueryBuilder(QObject *parent) : QObject(parent) { }

QueryBuilder::QueryBuilder(Description description, QObject *parent, SessionLink *session) : QObject(parent)
{
    // Set before the description, so the first load already knows this session and setDescription
    // does not pick the global one.
    if (session)
        setSession(session);
    setDescription(std::move(description));
}

void QueryBuilder::setSession(SessionLink *session)
{
    if (session_ == session)
        return;
    // Otherwise the former session's changes would still trigger reloads here.
    if (session_)
        disconnect(session_, nullptr, this, nullptr);
    session_ = session;
    if (session_)
        connect(session_, &SessionLink::changed, this, &QueryBuilder::onSessionChanged);
    if (started_)
        onSessionChanged();
}

void QueryBuilder::setDescription(Description description)
{
    // Compared before the move below replaces the old key.
    const bool keyChanged = description.queryKey != description_.queryKey;
    description_ = std::move(description);
    if (keyChanged)
        emit descriptionChanged();
    if (!started_) {
        if (!session_ && sessionLink)
            setSession(sessionLink);
        started_ = true;
        // Recorded before the first load, so a later signal with the same version does not load
        // again.
        seenAuthVersion_ = session_ ? session_->authVersion() : 0;
        spawn(load(false));
    } else if (keyChanged) {
        spawn(load(false));
    }
}

QVariant QueryBuilder::data() const
{
    return state_ == AsyncData ? jsonToVariant(value_) : QVariant();
}

void QueryBuilder::onSessionChanged()
{
    const int version = session_ ? session_->authVersion() : 0;
    if (seenAuthVersion_ == version)
        return;
    seenAuthVersion_ = version;
    const QString key = description_.queryKey;
    // The cached value belongs to the former auth version, so it is dropped before the forced
    // load.
    QueryCache::invalidate([&](const QString &k) { return k == key; });
    spawn(load(true));
}

void QueryBuilder::refetch()
{
    const QString key = description_.queryKey;
    QueryCache::invalidate([&](const QString &k) { return k == key; });
    spawn(load(true, true));
}

void QueryBuilder::setState(Async state, Json value)
{
    state_ = state;
    value_ = std::move(value);
    emit stateChanged();
}

QCoro::Task<> QueryBuilder::load(bool force, bool keepShown)
{
    // If load 2 starts while load 1 waits, load 1 wakes to find sequence_ at 2 and drops its
    // answer.
    const int number = ++sequence_;
    // Key and fetch are copied because description_ may be replaced during the wait.
    const QString key = description_.queryKey;
    Fetch fetch = description_.fetch;

    std::optional<Json> cached;
    if (!force)
        cached = QueryCache::peek<Json>(key);
    if (keepShown && state_ == AsyncData) {
        // A refetch behind the data on screen: it stays until the answer.
    } else if (!cached) {
        std::optional<Json> initial;
        if (description_.initialData)
            initial = description_.initialData();
        if (initial)
            setState(AsyncData, std::move(*initial));
        else
            setState(AsyncLoading);
    } else {
        // The first peek took a value of any age; this one applies the limit. A value past it is
        // still shown while the fetch below runs.
        const bool fresh = QueryCache::peek<Json>(key, description_.maxAge).has_value();
        setState(AsyncData, std::move(*cached));
        if (fresh)
            co_return;
    }
    if (!fetch) {
        setState(AsyncError);
        co_return;
    }

    QPointer<QueryBuilder> self(this);
    std::exception_ptr failure;
    Json value;
    try {
        auto task = QueryCache::fetch<Json>(key, std::move(fetch));
        value = co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    // Logged before the check below, from locals alone, so failures of outdated loads or of a
    // destroyed builder are recorded too.
    if (failure)
        AppLog::write(QStringLiteral("query ") + key + QStringLiteral(" failed: ") + describe(failure)
                      + QLatin1Char('\n') + stackOf(failure));
    if (!self || self->sequence_ != number)
        co_return;
    if (!failure)
        self->setState(AsyncData, std::move(value));
    else if (self->state_ != AsyncData)
        self->setState(AsyncError);
}

} // namespace velmora
