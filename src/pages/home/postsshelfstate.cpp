/*
 * Runs one query for a shelf's address and maps its state to a display mode, refilling the posts
 * when the query holds data.
 */
#include "pages/home/postsshelfstate.h"

#include "core/query/pagerequests.h"

namespace velmora {

PostsShelfState::PostsShelfState(QObject *parent) : QObject(parent) { }

void PostsShelfState::setAddress(const QString &address)
{
    // The query_ check lets the first call through even for an empty address, which equals the
    // initial address_.
    if (address == address_ && query_)
        return;
    address_ = address;
    emit addressChanged();
    if (!query_) {
        query_ = new QueryBuilder(this);
        query_->setSession(session_ ? session_.data() : sessionLink.data());
        connect(query_, &QueryBuilder::stateChanged, this, &PostsShelfState::update);
    }
    query_->setDescription(cachedPostsQuery(address_));
    // Takes over the state the query has now, without waiting for stateChanged.
    update();
}

void PostsShelfState::update()
{
    Mode mode = Loading;
    if (query_->state() == QueryBuilder::AsyncError) {
        mode = Hidden;
    } else if (query_->state() == QueryBuilder::AsyncData) {
        posts_.setPosts(query_->value());
        mode = posts_.count() > 0 ? Shown : Hidden;
    }
    if (mode != mode_) {
        mode_ = mode;
        emit modeChanged();
    }
}

} // namespace velmora
