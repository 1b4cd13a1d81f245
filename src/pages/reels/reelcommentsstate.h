#pragma once

#include "core/base/json.h"
#include "pages/reels/reelcommentmodel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace velmora {

class SessionLink;

// The comments panel of one clip: pages of 20 asked for by the page number
// the service names ("next_page"), sending one comment at a time, and likes,
// after which the list is loaded again from page 1.
class ReelCommentsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int reelId READ reelIdForQml WRITE setReelId NOTIFY reelIdChanged)
    Q_PROPERTY(velmora::ReelCommentModel *comments READ comments CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasNextPage READ hasNextPage NOTIFY changed)
    Q_PROPERTY(int nextPage READ nextPageNumber NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)

public:
    static constexpr int perPage = 20;

    // Follows the session of the process unless one is given.
    explicit ReelCommentsState(QObject *parent = nullptr);
    void setSession(SessionLink *session);

    qint64 reelId() const { return reelId_; }
    int reelIdForQml() const { return int(reelId_); }
    void setReelId(qint64 id);
    ReelCommentModel *comments() { return &comments_; }
    int count() const { return comments_.count(); }
    bool loading() const { return loading_; }
    bool hasNextPage() const { return nextPage_.has_value(); }
    // The page asked for next, 0 when the service named none.
    int nextPageNumber() const { return int(nextPage_.value_or(0)); }
    bool sending() const { return sending_; }
    QString text() const { return text_; }
    void setText(const QString &text);
    // Not sending, and the text holds more than white space.
    bool canSend() const;
    bool signedIn() const;

    // The first page (once the panel is shown).
    Q_INVOKABLE void start();
    // The next page ("نظرات بیشتر").
    Q_INVOKABLE void more();
    Q_INVOKABLE void send();
    Q_INVOKABLE void like(int row);

    // With reset, the list is emptied and page 1 is loaded at once; the
    // answer of a page asked for before is dropped.
    QCoro::Task<> load(bool reset = false);
    QCoro::Task<> submit();
    QCoro::Task<> toggleLike(qint64 id);

signals:
    void changed();
    void reelIdChanged();
    void textChanged();
    void signedInChanged();

private:
    QString route(const QString &key) const;

    QPointer<SessionLink> session_;
    qint64 reelId_ = 0;
    ReelCommentModel comments_;
    std::optional<qint64> nextPage_ = 1;
    bool loading_ = false;
    bool sending_ = false;
    bool started_ = false;
    QString text_;
    int generation_ = 0;
    QSet<qint64> likesPending_;
};

} // namespace velmora
