#pragma once

#include "support/fakeservice.h"

#include <QMap>
#include <QSet>
#include <QString>

#include <chrono>
#include <vector>

namespace velmora::testing {

// A small sample catalogue answering the routes of the shared page requests,
// the search panels, the watch list and the notification inbox on a
// FakeService, with paging and a settable delay. Route paths are
// "/wp-json/velmora/v1/" and the route key, so every request is signed.
// The catalogue must outlive the service's routes (its handlers refer to it).
class SampleCatalogue
{
public:
    explicit SampleCatalogue(FakeService &service);

    // Mounts every route below on the service.
    void mount();
    // The route map ("appRouts") that points at the mounted routes.
    QMap<QString, QString> routes() const;
    QString routeUrl(const QString &key) const;
    static QString routePath(const QString &key);

    // Paged post lists ("posts-list", "popular-posts", "user-watchlist"):
    // "page" in the query (1 when absent), perPage posts a page, "found_posts"
    // in every answer while reportTotal is set. "posts-list" takes "s" (a
    // text the title must contain) and "cat".
    int postCount = 45;
    int perPage = 20;
    bool reportTotal = true;
    // Before every answer of these routes.
    std::chrono::milliseconds delay{0};

    // The titles on the user's watch list.
    QSet<qint64> watchlist;

    // The inbox: objects with "id", "title", "content", "created_at", "is_read".
    Json notifications;
    // Sent as "unread_label" when not empty.
    QString unreadLabel;

    static Json samplePost(int index);
    static qint64 postIdOf(int index) { return 1000 + index; }

private:
    FakeResponse postsPage(const FakeRequest &request, bool watchlistOnly);
    FakeResponse notificationsAnswer() const;
    FakeResponse readNotifications(const FakeRequest &request);
    FakeResponse toggleWatchlist(const FakeRequest &request);
    FakeResponse delayed(FakeResponse response) const;

    FakeService &service_;
};

} // namespace velmora::testing
