#pragma once

#include "core/base/json.h"
#include "core/boot/seams.h"
#include "core/json/models.h"
#include "core/query/querybuilder.h"
#include "pages/home/postarraymodel.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <vector>

namespace velmora {

// The hero carousel's state: the shown post, the pause while the pointer is
// over the band, the auto-advance, and its own record of which posts are on
// the watch list (flipped at once by a toggle, put back when it fails).
class HeroState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int index READ index NOTIFY indexChanged)
    Q_PROPERTY(int count READ count NOTIFY postsChanged)
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged)
    Q_PROPERTY(bool timerActive READ timerActive NOTIFY timerActiveChanged)

public:
    // The auto-advance period; tests shrink it.
    static std::chrono::milliseconds advanceInterval;

    explicit HeroState(QObject *parent = nullptr);

    // A new list of posts (the query's data): the saved flags are read from it
    // again and the index goes back to 0 when it is past the end. The timer is
    // left as it is.
    void setPosts(std::vector<Post> posts);
    // A carousel made anew over a list: the first post, the saved flags of
    // the list, and the timer started when there is more than one post.
    void start(std::vector<Post> posts);
    // The carousel is gone: no more advances.
    void stop();
    const std::vector<Post> &posts() const { return posts_; }

    int index() const { return index_; }
    int count() const { return int(posts_.size()); }
    bool paused() const { return paused_; }
    void setPaused(bool paused);
    bool timerActive() const { return timer_.isActive(); }
    // Milliseconds until the next advance, -1 without a timer.
    int nextAdvanceIn() const { return timer_.remainingTime(); }

    // Stops the timer and starts it again when there is more than one post.
    Q_INVOKABLE void restartTimer();
    // A thumbnail was picked: show it, and the next advance comes a full period later.
    Q_INVOKABLE void pick(int index);
    Q_INVOKABLE bool isSaved(double postId) const { return saved_.value(fromQmlPostId(postId), false); }
    // The optimistic watch-list toggle of the shown post; ignored while a
    // toggle of the same post is on its way.
    Q_INVOKABLE void toggleSaved(double postId);
    bool isToggling(PostId postId) const { return toggling_.contains(postId); }
    QCoro::Task<> toggleWatchlist(PostId postId);

    // The session the toggle asks (route and signed-in state); the
    // process-wide link when none is set.
    void setSession(SessionLink *session) { session_ = session; }

signals:
    void indexChanged();
    void postsChanged();
    void pausedChanged();
    void timerActiveChanged();
    void savedChanged();

private:
    void advance();
    void syncSaved();
    SessionLink *session() const;

    std::vector<Post> posts_;
    int index_ = 0;
    bool paused_ = false;
    QTimer timer_;
    QHash<PostId, bool> saved_;
    QSet<PostId> toggling_;
    QPointer<SessionLink> session_;
};

} // namespace velmora
