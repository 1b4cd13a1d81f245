/*
 * Runs one query for the popular posts and turns its states into what the hero shows. start()
 * picks the session and builds the query once; each state change then goes through update(), which
 * fills the post list, drives the carousel and settles the mode. current(), saved() and
 * toggleSaved() work on the post at the carousel's index.
 */
#include "pages/home/homeherostate.h"

#include "core/base/tasks.h"
#include "core/net/request.h"
#include "core/query/pagerequests.h"
#include "ui/toastcontroller.h"

namespace velmora {

HomeHeroState::HomeHeroState(QObject *parent) : QObject(parent)
{
    connect(&hero_, &HeroState::indexChanged, this, &HomeHeroState::currentChanged);
    connect(&hero_, &HeroState::postsChanged, this, &HomeHeroState::currentChanged);
    connect(&hero_, &HeroState::savedChanged, this, &HomeHeroState::currentChanged);
}

QString HomeHeroState::addressOf(const QString &route)
{
    // A route ending in "?sort=new" gets "&per_page=8"; one without a query gets "?per_page=8".
    return route + (route.contains(u'?') ? QStringLiteral("&") : QStringLiteral("?")) + QStringLiteral("per_page=8");
}

void HomeHeroState::start(SessionLink *session)
{
    if (query_)
        return;
    SessionLink *link = session ? session : sessionLink.data();
    hero_.setSession(link);
    const std::optional<QString> route = link ? link->route(QStringLiteral("popular-posts")) : std::nullopt;
    query_ = new QueryBuilder(this);
    query_->setSession(link);
    connect(query_, &QueryBuilder::stateChanged, this, &HomeHeroState::update);
    // Without the route the request has no address, fails, and the hero stays hidden.
    query_->setDescription(cachedPostsQuery(addressOf(route.value_or(QString()))));
    update();
}

void HomeHeroState::update()
{
    Mode mode = Loading;
    if (query_->state() == QueryBuilder::AsyncError) {
        mode = Hidden;
    } else if (query_->state() == QueryBuilder::AsyncData) {
        // A list other than the one shown replaces the saved flags; the
        // same answer again changes nothing.
        const Json &value = query_->value();
        // Coming back from Loading or Hidden counts as fresh even for an equal answer, since the
        // carousel was stopped then and needs starting again.
        const bool fresh = value != shown_ || mode_ != Shown;
        if (fresh) {
            shown_ = value;
            posts_.setPosts(value);
        }
        mode = posts_.count() > 0 ? Shown : Hidden;
        // The carousel gets its posts before modeChanged is emitted, so views that react to Shown
        // find them there.
        if (mode == Shown && mode_ != Shown)
            hero_.start(posts_.posts());
        else if (mode == Shown && fresh)
            hero_.setPosts(posts_.posts());
    }
    if (mode != Shown)
        hero_.stop();
    if (mode != mode_) {
        mode_ = mode;
        emit modeChanged();
    }
}

QVariantMap HomeHeroState::current() const
{
    const auto &posts = hero_.posts();
    if (posts.empty())
        return {};
    // The remainder keeps the index inside the list: index 5 over 3 posts reads post 2.
    return PostArrayModel::rolesOf(posts[size_t(hero_.index()) % posts.size()]);
}

bool HomeHeroState::saved() const
{
    const auto &posts = hero_.posts();
    if (posts.empty())
        return false;
    return hero_.isSaved(posts[size_t(hero_.index()) % posts.size()].id());
}

void HomeHeroState::toggleSaved()
{
    const auto &posts = hero_.posts();
    if (!posts.empty())
        hero_.toggleSaved(posts[size_t(hero_.index()) % posts.size()].id());
}

} // namespace velmora
