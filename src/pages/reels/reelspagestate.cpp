/*
 * Drives the reels page: it fetches the feed page by page, plays the clip at index_ and turns
 * keys, wheel and drags into steps. A step only asks for a move through stepRequested; settle then
 * records the new index, starts its clip and fetches more near the end. Requests run as
 * coroutines, so generation_ marks answers of an earlier feed and playToken_ marks overtaken
 * openings, and both are compared after awaits. A change of the session's auth version resets the
 * feed, while leaving the page or a request held by the main player pauses the clip.
 */
#include "pages/reels/reelspagestate.h"

#include "core/base/applog.h"
#include "core/base/errors.h"
#include "core/base/tasks.h"
#include "core/boot/seams.h"
#include "core/json/coercion.h"
#include "core/links/mediaactions.h"
#include "core/net/request.h"
#include "core/net/systemproxy.h"
#include "core/store/storage.h"
#include "state/session.h"
#include "ui/toastcontroller.h"

#include <QQmlEngineExtensionPlugin>

#include <algorithm>
#include <cmath>

// The video item the slides draw the clip with.
Q_IMPORT_QML_PLUGIN(Velmora_MediaPlugin)

namespace velmora {

std::function<ReelsPageState::Clock::time_point()> ReelsPageState::now = [] { return Clock::now(); };
std::function<bool()> ReelsPageState::freeMode = [] {
    // Without a session free mode counts as off.
    const Session *session = Session::current();
    return session && session->freeMode();
};
const QString ReelsPageState::mutedKey = QStringLiteral("reelsMuted");
const QString ReelsPageState::forbiddenText =
    QStringLiteral("سرور اجازه دریافت ریلز را نداد. نسخه جدید قالب سایت (app/reels.php) باید روی سرور باشد.");
const QString ReelsPageState::failedText = QStringLiteral("خطا در دریافت ریلز");

namespace {
// A drag's velocity is measured over its last 100 ms; a pointer that rested
// 40 ms before the release was not flung.
constexpr std::chrono::milliseconds velocityWindow{100};
constexpr std::chrono::milliseconds restedAfter{40};
} // namespace

ReelsPageState::ReelsPageState(QObject *parent) : QObject(parent), session_(sessionLink.data())
{
    if (storage) {
        const Json stored = storage->getValue(mutedKey);
        // Anything but a stored true, a missing value included, leaves the sound on.
        muted_ = stored.is_boolean() && stored.get<bool>();
    }
    if (session_)
        connect(session_, &SessionLink::changed, this, &ReelsPageState::onSessionChanged);
    // The auth version the feed belongs to. onSessionChanged compares against it, so a change that
    // keeps the version does not reload the feed.
    epoch_ = session_ ? session_->authVersion() : 0;
    connect(MediaActions::instance(), &MediaActions::playerNotified, this, &ReelsPageState::onMainPlayer);
}

ReelsPageState::~ReelsPageState() = default;

void ReelsPageState::setSession(SessionLink *session)
{
    if (session_)
        disconnect(session_, nullptr, this, nullptr);
    session_ = session;
    epoch_ = session ? session->authVersion() : 0;
    if (session)
        connect(session, &SessionLink::changed, this, &ReelsPageState::onSessionChanged);
}

SessionLink *ReelsPageState::session() const
{
    return session_.data();
}

ReelsPageState::View ReelsPageState::view() const
{
    // The order decides: a refusal comes before everything, and loaded clips come before a
    // failure, so a later page that fails leaves the feed on show.
    if (errorCode_)
        return Refused;
    if (count() > 0)
        return Feed;
    if (failed_)
        return Failed;
    // A feed that answered and has nothing more to give is empty, not loading.
    if (!loading_ && page_ > 0 && !hasMore_)
        return Empty;
    return Loading;
}

QString ReelsPageState::errorText() const
{
    return forbidden_ ? forbiddenText : failedText;
}

ReelsPageState::RefusalAction ReelsPageState::refusalAction() const
{
    if (!errorCode_)
        return NoAction;
    if (*errorCode_ == u"reels_login_required")
        return SignIn;
    // In free mode there is no subscription to offer, so the refusal has no button action.
    return freeMode() ? NoAction : Subscribe;
}

void ReelsPageState::start()
{
    if (started_)
        return;
    started_ = true;
    loadMore();
}

void ReelsPageState::loadMore()
{
    if (loading_ || !hasMore_)
        return;
    spawn(fetchNext());
}

QCoro::Task<> ReelsPageState::fetchNext()
{
    // Set before the first await, so a second loadMore in the meantime returns at once.
    loading_ = true;
    emit changed();
    const int generation = generation_;
    QPointer<ReelsPageState> self(this);
    RouteMap routes;
    if (SessionLink *link = session()) {
        // A route the session does not know is left out of the map, and ReelsApi::fetch reads it
        // as an empty address.
        for (const QString key : {QStringLiteral("app-setting"), QStringLiteral("reels-list")}) {
            if (const auto url = link->route(key))
                routes.insert(key, *url);
        }
    }
    try {
        auto fetching = ReelsApi::fetch(routes, page_ + 1);
        const Json answer = co_await std::move(fetching);
        if (!self || generation != self->generation_)
            co_return;
        const auto code = text(field(answer, "code"));
        // A code counts as a refusal only while no clip is loaded. Later, such an answer is read
        // like any other page, so the clips stay.
        if (code && reels_.count() == 0) {
            errorCode_ = code;
            message_ = text(field(answer, "message"));
        } else {
            std::vector<Reel> fresh;
            for (const Json *r : objList(field(answer, "reels")))
                fresh.push_back(Reel::fromJson(*r));
            const bool wasEmpty = reels_.count() == 0;
            const bool gotSome = !fresh.empty();
            // The service's own page number wins; without one, the page just asked for is taken.
            page_ = int(integer(field(answer, "page")).value_or(page_ + 1));
            // A page without clips ends the paging even if has_more is true, or settling near the
            // end would keep asking for nothing.
            hasMore_ = boolean(field(answer, "has_more")) && gotSome;
            reels_.append(std::move(fresh));
            // Only the first clips start playback; further pages must not restart the clip being
            // watched.
            if (wasEmpty && gotSome)
                spawn(playActive());
        }
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        AppLog::write(QStringLiteral("reels failed: ") + describe(error));
        if (!self || generation != self->generation_)
            co_return;
        failed_ = true;
        forbidden_ = false;
        // Rethrown to learn its type: a 403 makes errorText choose forbiddenText, and any other
        // failure leaves failedText.
        try {
            std::rethrow_exception(error);
        } catch (const HttpError &http) {
            forbidden_ = http.statusCode() == 403;
        } catch (...) { }
    }
    loading_ = false;
    emit changed();
}

void ReelsPageState::settle(int i)
{
    if (i < 0 || i >= count() || i == index_)
        return;
    index_ = i;
    emit changed();
    spawn(playActive());
    // Fetches ahead from the last but one clip: with 6 clips loaded, settling on index 4 or 5 asks
    // for the next page.
    if (i >= count() - 2)
        loadMore();
}

QCoro::Task<> ReelsPageState::playActive()
{
    // Each call takes a new token, so when clips are changed quickly just the latest call gets as
    // far as opening its clip.
    const int token = ++playToken_;
    if (index_ >= count())
        co_return;
    // Copied before the awaits, because a reset can clear the list while they run.
    const QString url = reels_.at(index_).videoUrl;
    QPointer<ReelsPageState> self(this);
    if (!player_) {
        // Made when the first clip is due. If that fails player_ stays null, and the next clip
        // tries again.
        player_ = ClipPlayer::create();
        if (!player_)
            co_return;
        emit playerChanged();
        auto looping = player_->loopCurrentFile();
        co_await std::move(looping);
        if (!self || !player_)
            co_return;
    }
    // Held by the feed for as long as it lives; the awaits below end with it.
    ClipPlayer *player = player_.get();
    // Notices a player destroyed during an await, which the plain pointer cannot.
    QPointer<ClipPlayer> guard(player);
    auto volume = player->setVolume(muted_ ? 0 : 100);
    co_await std::move(volume);
    if (!self || !guard)
        co_return;
    auto proxy = player->setProxy(SystemProxy::mpvProxy());
    co_await std::move(proxy);
    // The token is tested here, right before the opening. Volume and proxy do not depend on the
    // clip, so an overtaken call may still set them.
    if (!self || !guard || token != self->playToken_)
        co_return;
    // A clip that becomes due while the page is not in front is opened paused.
    const bool play = routeActive_;
    auto opening = player->open(url, play);
    co_await std::move(opening);
    if (!self)
        co_return;
    // Remembers that this clip should start once the page is back in front; setRouteActive reads
    // the flag.
    if (!routeActive_)
        resumeOnReturn_ = true;
}

void ReelsPageState::step(int delta)
{
    // An empty feed gives 0 here, so the clamp has a valid range and the target equals the index.
    // At either end of the feed the target is the current clip as well, and no signal goes out.
    const int last = std::max(count() - 1, 0);
    const int target = std::clamp(index_ + delta, 0, last);
    if (target != index_)
        emit stepRequested(target);
}

bool ReelsPageState::handleKey(QObject *focusItem, int key, bool autoRepeat)
{
    // A held key steps once, not through the whole feed.
    if (autoRepeat)
        return false;
    // Typing in a field (the comment box) never steps or mutes.
    if (focusItem && (focusItem->inherits("QQuickTextInput") || focusItem->inherits("QQuickTextEdit")))
        return false;
    switch (key) {
    case Qt::Key_Down: step(+1); return true;
    case Qt::Key_Up: step(-1); return true;
    case Qt::Key_M: toggleMute(); return true;
    default: return false;
    }
}

bool ReelsPageState::wheel(double distance)
{
    if (distance == 0)
        return false;
    const Clock::time_point t = now();
    // Turns within the gap are swallowed without a step. lastWheel_ is not moved by them, so the
    // gap runs from the last step and steady scrolling still steps once per gap.
    if (lastWheel_ && t - *lastWheel_ < wheelGap)
        return true;
    lastWheel_ = t;
    step(distance > 0 ? +1 : -1);
    return true;
}

void ReelsPageState::dragStarted()
{
    drag_.clear();
    drag_.emplace_back(now(), 0.0);
}

void ReelsPageState::dragMoved(double translation)
{
    const Clock::time_point t = now();
    drag_.emplace_back(t, translation);
    // Drops samples older than the window but keeps at least two, since a velocity needs two
    // points.
    while (drag_.size() > 2 && t - drag_.front().first > velocityWindow)
        drag_.pop_front();
}

void ReelsPageState::dragEnded()
{
    double velocity = 0;
    // A rest before the release leaves the velocity at 0, as does a drag of a single sample.
    if (drag_.size() >= 2 && now() - drag_.back().first <= restedAfter) {
        const auto &[t0, y0] = drag_.front();
        const auto &[t1, y1] = drag_.back();
        const double seconds = std::chrono::duration<double>(t1 - t0).count();
        // From 0 at 0 ms to -120 at 80 ms gives -120 / 0.08 = -1500 per second, an upward drag.
        // Samples with the same time are skipped to avoid a division by zero.
        if (seconds > 0)
            velocity = (y1 - y0) / seconds;
    }
    drag_.clear();
    flung(velocity);
}

void ReelsPageState::flung(double velocity)
{
    // Written as a negation so that a velocity that is not a number also ends here.
    if (!(std::abs(velocity) >= flingVelocity))
        return;
    // A downward fling shows the clip before, an upward one the next.
    step(velocity > 0 ? -1 : +1);
}

void ReelsPageState::toggleMute()
{
    muted_ = !muted_;
    emit mutedChanged();
    if (storage)
        storage->set(mutedKey, Json(muted_));
    // The clip plays on at volume 0. Without a player the flag is enough, as playActive applies it
    // before opening.
    if (player_)
        spawn(player_->setVolume(muted_ ? 0 : 100));
}

void ReelsPageState::like(int row)
{
    if (row < 0 || row >= count())
        return;
    SessionLink *link = session();
    if (!link || !link->isLoggedIn()) {
        toast().show(QStringLiteral("برای لایک کردن ابتدا وارد شوید"));
        return;
    }
    const Reel &r = reels_.at(row);
    // One request per clip at a time; a second one would take the guessed count as its starting
    // point.
    if (likesPending_.contains(r.id))
        return;
    likesPending_.insert(r.id);
    // r refers to the row that setLikes changes, so the old values are copied first; sendLike
    // needs them to undo the guess.
    const qint64 likes = r.likes;
    const bool liked = r.liked;
    // Shows the expected result at once: 10 likes become 11 and liked, or 9 and not liked if the
    // clip was liked before.
    reels_.setLikes(row, liked ? likes - 1 : likes + 1, !liked);
    spawn(sendLike(r.id, likes, liked, generation_));
}

QCoro::Task<> ReelsPageState::sendLike(qint64 id, qint64 likes, bool liked, int generation)
{
    QPointer<ReelsPageState> self(this);
    SessionLink *link = session();
    const QString url = link ? link->route(QStringLiteral("toggle-reel-like")).value_or(QString()) : QString();
    std::optional<qint64> confirmed;
    bool restore = false;
    try {
        PostOptions options;
        options.body = Json{{"id", id}};
        auto request = post(url, std::move(options));
        const Json answer = co_await std::move(request);
        if (boolean(field(answer, "error")))
            restore = true;
        else
            confirmed = integer(field(answer, "likes"));
    } catch (...) {
        AppLog::write(QStringLiteral("reel like failed: ") + describe(std::current_exception()));
        restore = true;
    }
    if (!self)
        co_return;
    // Comes before the generation test: after a reset the id would otherwise stay pending, and the
    // clip could not be liked again.
    self->likesPending_.remove(id);
    if (generation != self->generation_)
        co_return;
    // The row is looked up again by id, as the one clicked is not known here and may have changed.
    const int row = self->reels_.rowOf(id);
    if (row < 0)
        co_return;
    // An error or exception puts back the values from before the click. A confirmed count replaces
    // the guess but keeps the flag, and an answer without a count leaves the guess as it is.
    if (restore)
        self->reels_.setLikes(row, likes, liked);
    else if (confirmed)
        self->reels_.setLikes(row, *confirmed, self->reels_.at(row).liked);
}

void ReelsPageState::openComments(int row)
{
    if (row < 0 || row >= count())
        return;
    // The id 0 stands for a closed panel, which closeComments tests for.
    commentsReelId_ = reels_.at(row).id;
    commentsReelOpen_ = reels_.at(row).commentsOpen;
    emit commentsChanged();
}

void ReelsPageState::closeComments()
{
    if (commentsReelId_ == 0)
        return;
    commentsReelId_ = 0;
    commentsReelOpen_ = false;
    emit commentsChanged();
}

bool ReelsPageState::togglePlay()
{
    if (!player_)
        return false;
    spawn(player_->playOrPause());
    return true;
}

void ReelsPageState::reset()
{
    // Answers of the feed before, and its openings, are dropped.
    ++generation_;
    // Stops an opening still waiting for volume or proxy from loading a clip of the old feed.
    ++playToken_;
    reels_.clear();
    page_ = 0;
    hasMore_ = true;
    failed_ = false;
    forbidden_ = false;
    errorCode_.reset();
    index_ = 0;
    // A fetch of the old generation returns without clearing the flag. Left set, it would make
    // loadMore below do nothing.
    loading_ = false;
    emit changed();
    emit cleared();
    // The player is stopped but kept, and the first clip of the new feed reuses it.
    if (player_)
        spawn(player_->stop());
    loadMore();
}

void ReelsPageState::onSessionChanged()
{
    SessionLink *link = session();
    const int version = link ? link->authVersion() : 0;
    if (version == epoch_)
        return;
    epoch_ = version;
    reset();
}

void ReelsPageState::setRouteActive(bool active)
{
    if (active == routeActive_)
        return;
    routeActive_ = active;
    emit routeActiveChanged();
    if (!active) {
        // Read before the pause, which would make playing() false. A clip the user had paused
        // therefore stays paused on return.
        resumeOnReturn_ = player_ && player_->playing();
        if (player_)
            spawn(player_->pause());
    } else if (resumeOnReturn_ && player_ && !MediaActions::instance()->playerHoldsRequest()) {
        // Not reached while the main player holds a request, so the two do not play over each
        // other.
        spawn(player_->play());
    }
}

void ReelsPageState::onMainPlayer()
{
    // Only pauses; when the main player lets go of its request, nothing here starts the clip
    // again.
    if (player_ && MediaActions::instance()->playerHoldsRequest())
        spawn(player_->pause());
}

} // namespace velmora
