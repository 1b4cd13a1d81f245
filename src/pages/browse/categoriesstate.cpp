/*
 * Feeds the category tiles from a cached query. The fetch function posts to the "categories-list"
 * route, and readCategories() reduces the answer to small records, which QueryBuilder holds under
 * the key "categories". tiles() builds the display maps from those records on each read, and each
 * stateChanged of the query is passed on as tilesChanged so that views read again.
 */
#include "pages/browse/categoriesstate.h"

#include "core/base/tasks.h"
#include "core/json/optionitem.h"
#include "core/net/request.h"
#include "core/query/pagerequests.h"
#include "core/query/searchquery.h"
#include "core/query/watchhistory.h"
#include "ui/furniture.h"

#include <QCoroTask>

namespace velmora {

CategoriesState::CategoriesState(QObject *parent) : CategoriesState(sessionLink, parent) { }

CategoriesState::CategoriesState(SessionLink *session, QObject *parent) : QObject(parent)
{
    // The fetch function can run after this constructor has returned, so it captures a guarded
    // pointer, which turns null if the session is destroyed, instead of a raw one that would
    // dangle.
    QPointer<SessionLink> link(session);
    QueryBuilder::Description description;
    description.queryKey = QStringLiteral("categories");
    description.maxAge = maxAge;
    // The cache keeps the records, not the answer.
    description.fetch = [link]() -> QCoro::Task<Json> {
        PostOptions options;
        options.body = Json::object();
        options.expect = Expect::Any;
        auto request = post(routeUrl(link, QStringLiteral("categories-list")), std::move(options));
        const Json answer = co_await std::move(request);
        // The keys written here are the ones tiles() reads, so a renamed key has to change in both
        // places.
        Json records = Json::array();
        for (const Category &c : readCategories(answer))
            records.push_back(Json{{"count", c.count},
                                   {"id", c.id},
                                   {"name", c.name.toStdString()},
                                   {"taxonomy", c.taxonomy.toStdString()}});
        co_return records;
    };
    query_ = new QueryBuilder(std::move(description), this, session);
    connect(query_, &QueryBuilder::stateChanged, this, &CategoriesState::tilesChanged);
}

QVariantList CategoriesState::tiles() const
{
    QVariantList out;
    // Without finished data there are no tiles, and a value that isn't an array is treated the
    // same way.
    if (query_->state() != QueryBuilder::AsyncData || !query_->value().is_array())
        return out;
    for (const Json &r : query_->value()) {
        // The cache holds the name as the service sent it. The shortened title is worked out here
        // and goes into both the tile and its link, so the page opened carries the tile's title.
        const QString title = categoryTitle(QString::fromStdString(r.value("name", std::string())));
        const qint64 count = r.value("count", qint64(0));
        out.append(QVariantMap{
            {QStringLiteral("title"), title},
            {QStringLiteral("subtitle"), formatCount(count) + QStringLiteral(" عنوان")},
            {QStringLiteral("link"),
             browseLink(QString::fromStdString(r.value("taxonomy", std::string("category"))), r.value("id", qint64(0)),
                        title)},
        });
    }
    return out;
}

} // namespace velmora
