#pragma once

#include "core/base/json.h"
#include "core/boot/seams.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <chrono>
#include <functional>
#include <optional>

namespace velmora {

// The state of one cached query as a view shows it: cached data at once, a
// fetch when nothing is cached or the value is older than the age limit, only
// the newest load's answer applied, and a reload after every sign-in change.
// A page's state object makes one per query; the view binds to state and data
// and calls refetch for its retry and refresh actions.
class QueryBuilder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString queryKey READ queryKey NOTIFY descriptionChanged)
    Q_PROPERTY(Async state READ state NOTIFY stateChanged)
    Q_PROPERTY(QVariant data READ data NOTIFY stateChanged)

public:
    enum Async { AsyncLoading, AsyncData, AsyncError };
    Q_ENUM(Async)

    using Fetch = std::function<QCoro::Task<Json>()>;

    // What the page asks for. Without an age limit a cached value never goes
    // stale: only a refetch or a sign-in change fetches it again.
    struct Description
    {
        QString queryKey;
        Fetch fetch;
        std::optional<std::chrono::milliseconds> maxAge;
        std::function<std::optional<Json>()> initialData;
    };

    explicit QueryBuilder(QObject *parent = nullptr);
    QueryBuilder(Description description, QObject *parent = nullptr, SessionLink *session = nullptr);

    // The session followed; the process-wide link when none is given before
    // the first description.
    void setSession(SessionLink *session);

    // The first description loads; a later one loads again only when its key
    // differs.
    void setDescription(Description description);

    QString queryKey() const { return description_.queryKey; }
    Async state() const { return state_; }
    // The value shown in AsyncData, null otherwise.
    const Json &value() const { return value_; }
    QVariant data() const;
    int loadCount() const { return sequence_; }

    // Drops the key from the cache and fetches again; data on screen stays
    // while the fetch runs, and also when it fails.
    Q_INVOKABLE void refetch();

signals:
    void stateChanged();
    void descriptionChanged();

private:
    void onSessionChanged();
    void setState(Async state, Json value = nullptr);
    // A refetch keeps the data shown (keepShown) while it loads, and when it
    // fails; a reload after a sign-in change does not show the other
    // account's data meanwhile.
    QCoro::Task<> load(bool force, bool keepShown = false);

    Description description_;
    bool started_ = false;
    QPointer<SessionLink> session_;
    std::optional<int> seenAuthVersion_;
    int sequence_ = 0;
    Async state_ = AsyncLoading;
    Json value_;
};

} // namespace velmora
