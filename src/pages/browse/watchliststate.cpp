/*
 * Loads the user's watch list as a paged list and takes titles off it through a server toggle. A
 * removal runs as a coroutine that may outlive the state, so after the wait it reaches the list
 * and the pending set only through a guarded pointer.
 */
#include "pages/browse/watchliststate.h"

#include "core/base/tasks.h"
#include "core/json/coercion.h"
#include "core/net/request.h"
#include "core/query/pagerequests.h"
#include "ui/toastcontroller.h"

namespace velmora {

WatchlistState::WatchlistState(SessionLink *session, QObject *parent)
    : QObject(parent), session_(session), list_(postsPager(routeUrl(session, QStringLiteral("user-watchlist"))))
{
    list_->requestMore();
}

void WatchlistState::remove(double postId)
{
    spawn(removePost(fromQmlPostId(postId)));
}

QCoro::Task<> WatchlistState::removePost(PostId postId)
{
    // The service call is a toggle, so a second one for the same title could put it back on the
    // list.
    if (pending_.contains(postId))
        co_return;
    pending_.insert(postId);
    QPointer<WatchlistState> self(this);
    RouteMap routes;
    if (const QString url = routeUrl(session_, QStringLiteral("toggleto-watchlist")); !url.isEmpty())
        routes.insert(QStringLiteral("toggleto-watchlist"), url);
    try {
        auto request = toggleWatchlist(routes, postId);
        co_await std::move(request);
        // An answer for a page that is gone is dropped.
        if (self) {
            toast().show(QStringLiteral("از لیست تماشا حذف شد"));
            self->list_->removeWhere([postId](const Json &item) { return integer(field(item, "ID")) == postId; });
        }
    } catch (...) {
        if (self)
            toast().show(errorMessage(std::current_exception(), QStringLiteral("بعدا دوباره تلاش کنید!")));
    }
    // Reached after success and failure alike, so a title whose removal failed can be tried again.
    if (self)
        self->pending_.remove(postId);
}

} // namespace velmora
