#pragma once

#include "routes.h"

#include <QString>

#include <functional>
#include <set>
#include <string>

// What every group of the demo service's routes shares: addresses, the demo
// account and reading a request's parameters.
namespace velmora::demo {

struct Title;

extern const QString settingsPath;
extern const QString routePrefix;

// The address of a route key on the service.
QString pathOf(const QString &key);
// The refusal of a route that needs the demo account.
testing::FakeResponse signInFirst();
// Whether the request carries the demo account's token.
bool signedIn(const testing::FakeRequest &request);
// The demo account as "userinfo" answers it; the account routes (profile
// edits, a purchase) change it for as long as the service runs.
Json &demoUser();
// The demo account's watch list, kept while the service runs: the list that
// "user-watchlist" shows, "toggleto-watchlist" changes and the title page's
// saved mark reads.
std::set<qint64> &watchlist();
// Where the counts of the account's dashboard come from: each group of
// routes that keeps such items says how many the account has; "userinfo"
// asks them on every answer.
struct AccountCounts
{
    std::function<qint64()> favorites, comments, tickets, requests;
};
AccountCounts &accountCounts();
// The "userinfo" answer of the signed-in demo account, with those counts.
Json userInfoAnswer();
// Whether a title belongs to a term of the "category" or "genre" taxonomy:
// category 27 holds the films, 28 the series, any other id is a genre.
bool inTerm(const Title &title, const QString &termId);
// A request parameter from the JSON body, a form field or the query.
QString param(const testing::FakeRequest &request, const QString &name);

// Posts of a list come 20 a page; "page" (from 1) picks one.
constexpr int postsPerPage = 20;
Json postsPage(const QString &base, const QString &genre, int page);
int pageOf(const testing::FakeRequest &request);

// The groups of routes, one file each.
void installDiscoveryRoutes(testing::FakeService &service, const QString &base);
void installHomeRoutes(testing::FakeService &service, const QString &base);
void installListRoutes(testing::FakeService &service, const QString &base);
void installTitleRoutes(testing::FakeService &service, const QString &base);
void installCommentRoutes(testing::FakeService &service, const QString &base);
void installReelRoutes(testing::FakeService &service, const QString &base);
void installAccountRoutes(testing::FakeService &service, const QString &base);
void installSupportRoutes(testing::FakeService &service, const QString &base);
void installProfileRoutes(testing::FakeService &service, const QString &base);

} // namespace velmora::demo
