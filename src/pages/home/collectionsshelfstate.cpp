/*
 * Feeds the home page's collections shelf from a cached query. start() looks up the route's
 * address and sets up one QueryBuilder, whose state changes are turned into the list of maps the
 * view reads. The fetched models pass through JSON on the way, because that is the form of the
 * query's value.
 */
#include "pages/home/collectionsshelfstate.h"

#include "core/json/coercion.h"
#include "core/json/models.h"
#include "core/query/pagerequests.h"

#include <QCoroTask>

namespace velmora {

CollectionsShelfState::CollectionsShelfState(QObject *parent) : QObject(parent) { }

QString CollectionsShelfState::keyOf(const QString &address)
{
    return QStringLiteral("collections:") + address + QStringLiteral(":10");
}

void CollectionsShelfState::start(SessionLink *session)
{
    // A started query stays, even if another session is passed later. A call that found no address
    // leaves query_ null, so a later call can still start it.
    if (query_)
        return;
    SessionLink *link = session ? session : sessionLink.data();
    const std::optional<QString> address = link ? link->route(QStringLiteral("collections")) : std::nullopt;
    if (!address || address->isEmpty())
        return;
    QueryBuilder::Description description;
    description.queryKey = keyOf(*address);
    // The address is captured by value, since the fetch can run after start() has returned.
    description.fetch = [url = *address]() -> QCoro::Task<Json> {
        auto request = fetchCollections(url);
        const std::vector<Collection> list = co_await std::move(request);
        Json out = Json::array();
        for (const Collection &c : list) {
            Json item{{"term_id", c.id}, {"name", c.name.toStdString()}, {"count", c.count}};
            if (c.thumbnail)
                item["thumbnail"] = c.thumbnail->toStdString();
            out.push_back(std::move(item));
        }
        co_return out;
    };
    description.maxAge = postShelfMaxAge;
    query_ = new QueryBuilder(this);
    query_->setSession(link);
    connect(query_, &QueryBuilder::stateChanged, this, [this] {
        QVariantList list;
        if (query_->state() == QueryBuilder::AsyncData) {
            for (const Json *o : objList(query_->value())) {
                const Collection c = Collection::fromJson(*o);
                list.append(QVariantMap{{QStringLiteral("collectionId"), double(c.id)},
                                        {QStringLiteral("name"), c.name},
                                        {QStringLiteral("count"), double(c.count)},
                                        {QStringLiteral("thumbnail"), c.thumbnail.value_or(QString())}});
            }
        } else if (query_->state() == QueryBuilder::AsyncLoading && collections_.isEmpty()) {
            // Loading with nothing on show changes nothing, so no signal is sent. Other states
            // without data, or loading while collections are on show, go on with an empty list,
            // which hides the shelf.
            return;
        }
        collections_ = list;
        emit changed();
    });
    // Given last, once the session and the connection are in place, so that a state change it
    // causes is not missed.
    query_->setDescription(std::move(description));
}

} // namespace velmora
