#pragma once

#include "core/base/json.h"
#include "core/boot/seams.h"
#include "core/json/models.h"
#include "core/query/pagedlist.h"

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace velmora {

// The stored map of this device's comment votes: comment id to "like" or
// "dislike". It only grows.
inline const QString commentVotesKey = QStringLiteral("voteComment");

// One comment of the tree: its fields, this device's vote and the counts,
// the spoiler cover, the reply form's switch, voting and deletion.
class CommentItemState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The comment's raw object (a list item or one of its parent's replies).
    Q_PROPERTY(QVariant source READ source WRITE setSource NOTIFY commentChanged)
    // How deep the comment sits: 0 for a top-level one.
    Q_PROPERTY(int depth READ depth WRITE setDepth NOTIFY commentChanged)
    Q_PROPERTY(QString commentId READ commentId NOTIFY commentChanged)
    Q_PROPERTY(QString author READ author NOTIFY commentChanged)
    Q_PROPERTY(QString content READ content NOTIFY commentChanged)
    Q_PROPERTY(QString gravatar READ gravatar NOTIFY commentChanged)
    // The time in Latin digits followed by " پیش"; empty without one.
    Q_PROPERTY(QString timeText READ timeText NOTIFY commentChanged)
    Q_PROPERTY(bool staff READ staff NOTIFY commentChanged)
    Q_PROPERTY(QString replyTo READ replyTo NOTIFY commentChanged)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY commentChanged)
    // The replies' raw objects, in order.
    Q_PROPERTY(QVariantList replies READ replies NOTIFY commentChanged)
    // The replies' states (CommentItemState), in order; each reports its
    // list's staleness through this one.
    Q_PROPERTY(QVariantList replyStates READ replyStateList NOTIFY commentChanged)
    // Covered: a spoiler not clicked away yet.
    Q_PROPERTY(bool covered READ covered NOTIFY itemChanged)
    // The counts as decimal text.
    Q_PROPERTY(QString likesLabel READ likesLabel NOTIFY itemChanged)
    Q_PROPERTY(QString dislikesLabel READ dislikesLabel NOTIFY itemChanged)
    Q_PROPERTY(QString myVote READ myVote NOTIFY itemChanged)
    Q_PROPERTY(bool replying READ replying WRITE setReplying NOTIFY itemChanged)
    Q_PROPERTY(bool voting READ voting NOTIFY itemChanged)
    Q_PROPERTY(bool removing READ removing NOTIFY itemChanged)

public:
    explicit CommentItemState(QObject *parent = nullptr);

    QVariant source() const { return source_; }
    void setSource(const QVariant &source);
    // For C++ callers and tests: the comment's object itself.
    void setComment(const Json &json);
    int depth() const { return depth_; }
    void setDepth(int depth);
    const Comment &comment() const { return comment_; }
    QString commentId() const { return comment_.id; }
    QString author() const { return comment_.author; }
    QString content() const { return comment_.content; }
    QString gravatar() const { return comment_.gravatar.value_or(QString()); }
    QString timeText() const;
    // Writes the comment's body into a text view's document: "@" and the
    // name replied to in mentionColor, then the content, one line of two
    // runs. Both are inserted as plain text, never read as markup.
    Q_INVOKABLE void writeBody(QQuickTextDocument *document, const QColor &mentionColor) const;
    // The body's text as writeBody lays it out.
    QString bodyText() const;
    bool staff() const;
    QString replyTo() const { return comment_.replyTo.value_or(QString()); }
    bool canDelete() const { return comment_.canDelete; }
    QVariantList replies() const { return replies_; }
    QList<QObject *> replyStates() const;
    // The same, for the view.
    QVariantList replyStateList() const;
    bool covered() const { return comment_.spoiler && !revealed_; }
    qint64 likes() const { return likes_; }
    qint64 dislikes() const { return dislikes_; }
    QString likesLabel() const { return QString::number(likes_); }
    QString dislikesLabel() const { return QString::number(dislikes_); }
    QString myVote() const { return myVote_.value_or(QString()); }
    bool replying() const { return replying_; }
    void setReplying(bool replying);
    bool voting() const { return voting_; }
    bool removing() const { return removing_; }

    void setSession(SessionLink *session) { session_ = session; }

    Q_INVOKABLE void reveal();
    Q_INVOKABLE void toggleReplying() { setReplying(!replying_); }
    // "like" or "dislike"; ignored while a vote of this comment is being sent.
    Q_INVOKABLE void vote(const QString &action);
    Q_INVOKABLE void remove();
    QCoro::Task<> sendVote(QString action);
    QCoro::Task<> removeComment();

signals:
    void commentChanged();
    void itemChanged();
    // The service took a deletion: the list reloads.
    void listStale();

private:
    void read(const Json &json);
    SessionLink *session() const;

    QVariant source_;
    Json raw_ = Json::object();
    Comment comment_;
    int depth_ = 0;
    QVariantList replies_;
    // Kept by id across readings, so that a reply keeps its state.
    std::vector<CommentItemState *> replyStates_;
    qint64 likes_ = 0;
    qint64 dislikes_ = 0;
    std::optional<QString> myVote_;
    bool revealed_ = false;
    bool replying_ = false;
    bool voting_ = false;
    bool votedHere_ = false;
    bool removing_ = false;
    QPointer<SessionLink> session_;
};

} // namespace velmora
