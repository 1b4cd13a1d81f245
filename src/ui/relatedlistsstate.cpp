/*
 * Holds the related lists of one post. Setting the id drops the old query and, when the session
 * has the route and the id is positive, builds a new one whose state changes are passed on as
 * changed. lists() then converts the query's value for QML on each call.
 */
#include "ui/relatedlistsstate.h"

#include "core/boot/seams.h"
#include "core/json/coercion.h"
#include "ui/listsservice.h"

#include <QCoroTask>
#include <QPointer>

#include <chrono>

namespace velmora {

using namespace std::chrono_literals;

RelatedListsState::RelatedListsState(QObject *parent) : QObject(parent) { }

QString RelatedListsState::cacheKey(PostId postId)
{
    return QStringLiteral("related-lists:") + QString::number(postId);
}

void RelatedListsState::setPostId(PostId postId)
{
    // The same id goes on when there is no query, so setting it again can pick up a route that was
    // absent before.
    if (postId == postId_ && query_)
        return;
    postId_ = postId;
    emit postIdChanged();
    query_.reset();
    const QPointer<SessionLink> link(sessionLink);
    hasRoute_ = link && link->route(QStringLiteral("related-lists")).has_value();
    if (hasRoute_ && postId_ > 0) {
        const PostId id = postId_;
        QueryBuilder::Description description;
        description.queryKey = cacheKey(id);
        description.maxAge = 60s;
        // The captures are read only before the co_await; after it the coroutine uses just its own
        // locals.
        description.fetch = [link, id]() -> QCoro::Task<Json> {
            auto request = listPost(link.data(), QStringLiteral("related-lists"), Json{{"post_id", id}});
            const Json answer = co_await std::move(request);
            // The query's value is this rebuilt array, not the raw answer, and lists() reads it
            // back with PublicList::fromJson.
            Json lists = Json::array();
            for (const PublicList &list : readPublicLists(answer))
                lists.push_back(publicListToJson(list));
            co_return lists;
        };
        query_ = std::make_unique<QueryBuilder>(std::move(description), nullptr, link.data());
        connect(query_.get(), &QueryBuilder::stateChanged, this, &RelatedListsState::changed);
    }
    emit changed();
}

QVariantList RelatedListsState::lists() const
{
    // Empty while loading or after an error as well, so an empty result alone does not mean the
    // post has no lists.
    QVariantList out;
    if (!query_ || query_->state() != QueryBuilder::AsyncData)
        return out;
    for (const Json *o : objList(query_->value()))
        out.append(publicListToMap(PublicList::fromJson(*o)));
    return out;
}

} // namespace velmora
