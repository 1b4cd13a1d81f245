#include "pages/home/herostate.h"

#include "core/base/tasks.h"
#include "core/net/request.h"
#include "core/query/pagerequests.h"
#include "ui/toastcontroller.h"

namespace velmora {

std::chrono::milliseconds HeroState::advanceInterval{7000};

HeroState::HeroState(QObject *parent) : QObject(parent)
{
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &HeroState::advance);
}

void HeroState::setPosts(std::vector<Post> posts)
{
    posts_ = std::move(posts);
    syncSaved();
    emit postsChanged();
    if (index_ >= count()) {
        index_ = 0;
        emit indexChanged();
    }
}

void HeroState::start(std::vector<Post> posts)
{
    const bool moved = index_ != 0;
    index_ = 0;
    posts_ = std::move(posts);
    syncSaved();
    emit postsChanged();
    if (moved)
        emit indexChanged();
    restartTimer();
}

void HeroState::stop()
{
    if (!timer_.isActive())
        return;
    timer_.stop();
    emit timerActiveChanged();
}

void HeroState::setPaused(bool paused)
{
    if (paused == paused_)
        return;
    paused_ = paused;
    emit pausedChanged();
}

void HeroState::restartTimer()
{
    const bool was = timer_.isActive();
    timer_.stop();
    if (count() > 1)
        timer_.start(advanceInterval);
    if (was != timer_.isActive())
        emit timerActiveChanged();
}

void HeroState::pick(int index)
{
    if (index < 0 || index >= count())
        return;
    if (index != index_) {
        index_ = index;
        emit indexChanged();
    }
    restartTimer();
}

void HeroState::advance()
{
    if (paused_ || posts_.empty())
        return;
    index_ = (index_ + 1) % count();
    emit indexChanged();
}

void HeroState::syncSaved()
{
    saved_.clear();
    for (const Post &post : posts_)
        saved_.insert(post.id(), post.inWatchlist());
    emit savedChanged();
}

SessionLink *HeroState::session() const
{
    return session_ ? session_.data() : sessionLink.data();
}

void HeroState::toggleSaved(qint64 postId)
{
    spawn(toggleWatchlist(postId));
}

QCoro::Task<> HeroState::toggleWatchlist(qint64 postId)
{
    SessionLink *link = session();
    if (!link || !link->isLoggedIn()) {
        toast().show(QStringLiteral("برای افزودن به واچ‌لیست ابتدا وارد شوید"));
        co_return;
    }
    if (toggling_.contains(postId))
        co_return;
    const bool was = saved_.value(postId, false);
    saved_.insert(postId, !was);
    toggling_.insert(postId);
    emit savedChanged();

    RouteMap routes;
    if (const auto url = link->route(QStringLiteral("toggleto-watchlist")))
        routes.insert(QStringLiteral("toggleto-watchlist"), *url);
    QPointer<HeroState> self(this);
    try {
        auto request = velmora::toggleWatchlist(routes, postId);
        co_await std::move(request);
        if (self)
            self->toggling_.remove(postId);
        toast().show(was ? QStringLiteral("از لیست تماشا حذف شد") : QStringLiteral("به لیست تماشا اضافه شد"));
    } catch (...) {
        if (self) {
            self->toggling_.remove(postId);
            self->saved_.insert(postId, was);
            emit self->savedChanged();
        }
        toast().show(errorMessage(std::current_exception(), QStringLiteral("بعدا دوباره تلاش کنید!")));
    }
}

HomeHeroState::HomeHeroState(QObject *parent) : QObject(parent)
{
    connect(&hero_, &HeroState::indexChanged, this, &HomeHeroState::currentChanged);
    connect(&hero_, &HeroState::postsChanged, this, &HomeHeroState::currentChanged);
    connect(&hero_, &HeroState::savedChanged, this, &HomeHeroState::currentChanged);
}

QString HomeHeroState::addressOf(const QString &route)
{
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
        const bool fresh = value != shown_ || mode_ != Shown;
        if (fresh) {
            shown_ = value;
            posts_.setPosts(value);
        }
        mode = posts_.count() > 0 ? Shown : Hidden;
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
