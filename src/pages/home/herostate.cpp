/*
 * Runs a rotating set of posts: a timer moves the index round, while a separate map of saved flags
 * answers the view. start() resets the index and the timer, whereas setPosts() swaps the data
 * under a carousel that may be running. Either one rebuilds the flags from the new posts.
 */
#include "pages/home/herostate.h"

#include "core/base/tasks.h"
#include "core/net/request.h"
#include "core/query/pagerequests.h"
#include "ui/toastcontroller.h"

namespace velmora {

std::chrono::milliseconds HeroState::advanceInterval{7000};

HeroState::HeroState(QObject *parent) : QObject(parent)
{
    // Qt's default coarse timer may be off by 5 percent, about 350 ms in a period of 7000.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &HeroState::advance);
}

void HeroState::setPosts(std::vector<Post> posts)
{
    posts_ = std::move(posts);
    syncSaved();
    emit postsChanged();
    // With index 4 and a new list of 3 posts the index returns to 0. An index still in range
    // stays, even if another post now stands there.
    if (index_ >= count()) {
        index_ = 0;
        emit indexChanged();
    }
}

void HeroState::start(std::vector<Post> posts)
{
    const bool moved = index_ != 0;
    // Set before postsChanged, so a listener of that signal does not pair the new posts with the
    // old index.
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
    // Compared with the state after the restart, so a running timer that only begins a new period
    // sends no signal.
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
    // Done for the post already shown as well, which then stays for a full period.
    restartTimer();
}

void HeroState::advance()
{
    // A pause leaves the timer running and lets its ticks pass without effect, so the first
    // advance afterwards may come sooner than a full period.
    if (paused_ || posts_.empty())
        return;
    // With 3 posts, index 2 goes to (2 + 1) % 3 = 0. The empty check above also keeps the divisor
    // from being zero.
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

void HeroState::toggleSaved(double postId)
{
    spawn(toggleWatchlist(fromQmlPostId(postId)));
}

QCoro::Task<> HeroState::toggleWatchlist(PostId postId)
{
    SessionLink *link = session();
    if (!link || !link->isLoggedIn()) {
        toast().show(QStringLiteral("برای افزودن به واچ‌لیست ابتدا وارد شوید"));
        co_return;
    }
    if (toggling_.contains(postId))
        co_return;
    // The value before the flip is needed twice: to put the flag back on failure and to choose the
    // toast on success.
    const bool was = saved_.value(postId, false);
    saved_.insert(postId, !was);
    toggling_.insert(postId);
    emit savedChanged();

    RouteMap routes;
    if (const auto url = link->route(QStringLiteral("toggleto-watchlist")))
        routes.insert(QStringLiteral("toggleto-watchlist"), *url);
    // The state may be destroyed during the wait. Its members are touched only through this guard
    // from then on, while the toasts appear either way.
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

} // namespace velmora
