#pragma once

#include "pages/reels/clipplayer.h"
#include "pages/reels/reelsfeed.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class SessionLink;

// The reels feed: the clips loaded page by page (three a page, the next one
// asked for at the second-to-last clip), the clip in view, the page's one
// looping clip player, stepping by keys, wheel, drags and buttons, the stored
// mute setting, likes and the comments panel's clip. It pauses its clip while
// the page is covered by another route or the main player holds a request,
// and loads the feed again from page 1 at every sign-in and sign-out.
//
// The pager only draws: it animates to the index `stepRequested` names and
// reports the page it settled on with settle().
class ReelsPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmora::ReelListModel *reels READ reels CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(int index READ index NOTIFY changed)
    Q_PROPERTY(int page READ page NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    Q_PROPERTY(View view READ view NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString errorCode READ errorCode NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(RefusalAction refusalAction READ refusalAction NOTIFY changed)
    Q_PROPERTY(bool muted READ muted NOTIFY mutedChanged)
    Q_PROPERTY(int commentsReelId READ commentsReelIdForQml NOTIFY commentsChanged)
    Q_PROPERTY(bool commentsReelOpen READ commentsReelOpen NOTIFY commentsChanged)
    Q_PROPERTY(QObject *video READ video NOTIFY playerChanged)
    Q_PROPERTY(bool hasPlayer READ hasPlayer NOTIFY playerChanged)
    Q_PROPERTY(bool routeActive READ routeActive WRITE setRouteActive NOTIFY routeActiveChanged)

public:
    // What the page shows.
    enum View {
        Refused, // the service refused the feed with a "code": its message and an action
        Failed, // the first page failed: ErrorRetry
        Empty, // the feed has no clips at all
        Loading, // no clips yet
        Feed, // the pager
    };
    Q_ENUM(View)
    // The refusal's button.
    enum RefusalAction { NoAction, SignIn, Subscribe };
    Q_ENUM(RefusalAction)

    using Clock = std::chrono::steady_clock;
    // The clock of the wheel and drag rules (tests move it).
    static std::function<Clock::time_point()> now;
    // Whether the service runs in free mode (the session's settings).
    static std::function<bool()> freeMode;

    static constexpr std::chrono::milliseconds wheelGap{450};
    static constexpr double flingVelocity = 200; // px/s
    static const QString mutedKey; // "reelsMuted"
    static const QString forbiddenText;
    static const QString failedText; // "خطا در دریافت ریلز"

    // Follows the session of the process unless one is given.
    explicit ReelsPageState(QObject *parent = nullptr);
    ~ReelsPageState() override;
    void setSession(SessionLink *session);

    ReelListModel *reels() { return &reels_; }
    int count() const { return reels_.count(); }
    int index() const { return index_; }
    int page() const { return page_; }
    bool loading() const { return loading_; }
    bool hasMore() const { return hasMore_; }
    View view() const;
    QString errorText() const;
    QString errorCode() const { return errorCode_.value_or(QString()); }
    QString message() const { return message_.value_or(QString()); }
    RefusalAction refusalAction() const;
    bool muted() const { return muted_; }
    qint64 commentsReelId() const { return commentsReelId_; }
    int commentsReelIdForQml() const { return int(commentsReelId_); }
    bool commentsReelOpen() const { return commentsReelOpen_; }
    QObject *video() const { return player_ ? player_->video() : nullptr; }
    bool hasPlayer() const { return player_ != nullptr; }
    ClipPlayer *player() const { return player_.get(); }
    bool routeActive() const { return routeActive_; }
    // The route's page came back on top or left it.
    void setRouteActive(bool active);
    bool resumeOnReturn() const { return resumeOnReturn_; }

    // The first load (once the page is shown).
    Q_INVOKABLE void start();
    Q_INVOKABLE void loadMore();
    // The pager settled on page i.
    Q_INVOKABLE void settle(int i);
    // Asks the pager to move by delta clips, within the feed.
    Q_INVOKABLE void step(int delta);
    // A key press: true when the feed took it. Nothing is taken while the
    // focused item is a text field, nor key repeats.
    Q_INVOKABLE bool handleKey(QObject *focusItem, int key, bool autoRepeat);
    // A wheel event's vertical distance (positive: scrolling down); true when
    // the feed claims it (a distance other than 0).
    Q_INVOKABLE bool wheel(double distance);
    // A vertical drag of the pager: its start, each translation, its end.
    Q_INVOKABLE void dragStarted();
    Q_INVOKABLE void dragMoved(double translation);
    Q_INVOKABLE void dragEnded();
    // The release velocity rule alone (px/s, positive downwards).
    void flung(double velocity);
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void like(int row);
    Q_INVOKABLE void openComments(int row);
    Q_INVOKABLE void closeComments();
    // Play-or-pause of the clip in view; false without a player.
    Q_INVOKABLE bool togglePlay();
    Q_INVOKABLE void reset();

    QCoro::Task<> playActive();

signals:
    void changed();
    void mutedChanged();
    void commentsChanged();
    void playerChanged();
    void routeActiveChanged();
    // The pager is to animate to the clip.
    void stepRequested(int index);
    // The feed was emptied: the pager goes back to the top at once.
    void cleared();

private:
    QCoro::Task<> fetchNext();
    QCoro::Task<> sendLike(qint64 id, qint64 likes, bool liked, int generation);
    void onSessionChanged();
    void onMainPlayer();
    SessionLink *session() const;

    QPointer<SessionLink> session_;
    ReelListModel reels_;
    int page_ = 0;
    bool hasMore_ = true;
    bool loading_ = false;
    bool failed_ = false;
    bool forbidden_ = false;
    std::optional<QString> errorCode_;
    std::optional<QString> message_;
    int index_ = 0;
    bool muted_ = false;
    qint64 commentsReelId_ = 0;
    bool commentsReelOpen_ = false;
    int epoch_ = 0;
    bool started_ = false;
    std::unique_ptr<ClipPlayer> player_;
    bool routeActive_ = true;
    bool resumeOnReturn_ = false;
    std::optional<Clock::time_point> lastWheel_;
    std::deque<std::pair<Clock::time_point, double>> drag_;
    // Raised by every reset: answers of an earlier feed are dropped.
    int generation_ = 0;
    // Raised by every playActive: only the newest opens its clip.
    int playToken_ = 0;
    QSet<qint64> likesPending_;
};

} // namespace velmora
