/*
 * Supplies the gallery with ready-made post lists, one for each state a grid can show. Each call
 * makes a new PostList with this object as parent and asks for its first page before returning it,
 * so the view meets a list already loading. The base address has to be set before posts() runs,
 * because the route's URL is worked out during that call.
 */
#include "gallerylists.h"

#include "core/base/errors.h"
#include "core/query/pagerequests.h"
#include "routes.h"

#include <QCoroTimer>
#include <QPointer>
#include <QTimer>

#include <chrono>

namespace velmora::gallery {

namespace {

QString &serviceBase()
{
    static QString base;
    return base;
}

QCoro::Task<PageResult> never(int)
{
    // The timer lives in the coroutine's frame, so it survives the wait; a day outlasts a gallery
    // run.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(std::chrono::hours(24));
    co_await timer;
    co_return PageResult{};
}

QCoro::Task<PageResult> nothing(int)
{
    co_return PageResult{};
}

QCoro::Task<PageResult> failure(int)
{
    // The co_return below makes this a coroutine, so the exception reaches whoever awaits the
    // page, not the caller.
    throw HttpError(500, QStringLiteral("the gallery's failing list"));
    co_return PageResult{};
}

// A page of the posts, the list ending after `limit` posts.
QCoro::Task<PageResult> limitedPage(QString url, int page, qint64 loaded, qint64 limit)
{
    auto request = fetchPostsPage(url, page, loaded);
    PageResult result = co_await std::move(request);
    // With a limit of 10 and 8 posts loaded there is room for 2: a page of 6 is cut to 2 and
    // marked as the last.
    const qint64 room = std::max<qint64>(0, limit - loaded);
    if (qint64(result.items.size()) >= room) {
        result.items.resize(size_t(room));
        result.hasMore = false;
    }
    co_return result;
}

} // namespace

void GalleryLists::setService(const QString &base)
{
    serviceBase() = base;
}

QString GalleryLists::service()
{
    return serviceBase();
}

PostList *GalleryLists::posts(int limit)
{
    const QString url = demo::routeUrl(serviceBase(), QStringLiteral("posts-list"));
    if (limit <= 0) {
        PostList *list = postsPager(url, this);
        list->requestMore();
        return list;
    }
    auto *list = new PostList({}, this);
    // The fetcher needs the list's own count, so it is set after construction; the QPointer reads
    // as null once the list is gone.
    list->setFetchPage([url, limit, list = QPointer<PostList>(list)](int page) {
        return limitedPage(url, page, list ? list->count() : 0, limit);
    });
    list->requestMore();
    return list;
}

PostList *GalleryLists::stalled()
{
    auto *list = new PostList(never, this);
    list->requestMore();
    return list;
}

PostList *GalleryLists::empty()
{
    auto *list = new PostList(nothing, this);
    list->requestMore();
    return list;
}

PostList *GalleryLists::failing()
{
    auto *list = new PostList(failure, this);
    list->requestMore();
    return list;
}

} // namespace velmora::gallery
