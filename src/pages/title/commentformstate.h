#pragma once

#include "core/base/json.h"
#include "core/boot/seams.h"
#include "core/json/models.h"
#include "core/query/pagedlist.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace velmora {

// The form of a new comment or of a reply ("send-comment"): the text, the
// guest's name and e-mail, the spoiler flag and the busy flag of a send.
class CommentFormState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double postId READ qmlPostId WRITE setQmlPostId NOTIFY formChanged)
    // The replied comment's id and author; an empty id is a new comment.
    Q_PROPERTY(QString replyId READ replyId WRITE setReplyId NOTIFY formChanged)
    Q_PROPERTY(QString replyAuthor READ replyAuthor WRITE setReplyAuthor NOTIFY formChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY formChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY formChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY formChanged)
    Q_PROPERTY(bool spoiler READ spoiler WRITE setSpoiler NOTIFY formChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY formChanged)
    Q_PROPERTY(bool isReply READ isReply NOTIFY formChanged)
    // Not signed in: the name and e-mail fields are shown.
    Q_PROPERTY(bool guest READ guest NOTIFY guestChanged)
    // The trimmed text is not empty.
    Q_PROPERTY(bool canSend READ canSend NOTIFY formChanged)
    Q_PROPERTY(QString hint READ hint NOTIFY formChanged)
    Q_PROPERTY(QString sendLabel READ sendLabel NOTIFY formChanged)

public:
    explicit CommentFormState(QObject *parent = nullptr);

    PostId postId() const { return postId_; }
    void setPostId(PostId postId);
    double qmlPostId() const { return toQmlPostId(postId_); }
    void setQmlPostId(double postId) { setPostId(fromQmlPostId(postId)); }
    QString replyId() const { return replyId_; }
    void setReplyId(const QString &id);
    QString replyAuthor() const { return replyAuthor_; }
    void setReplyAuthor(const QString &author);
    QString text() const { return text_; }
    void setText(const QString &text);
    QString name() const { return name_; }
    void setName(const QString &name);
    QString email() const { return email_; }
    void setEmail(const QString &email);
    bool spoiler() const { return spoiler_; }
    void setSpoiler(bool spoiler);
    bool busy() const { return busy_; }
    bool isReply() const { return !replyId_.isEmpty(); }
    bool guest() const;
    bool canSend() const;
    QString hint() const;
    QString sendLabel() const;

    void setSession(SessionLink *session);
    // The signed-in account whose name and e-mail a comment carries; the
    // session's user when none is set.
    std::function<std::optional<UserInfo>()> user;

    Q_INVOKABLE void toggleSpoiler() { setSpoiler(!spoiler_); }
    // Ignored while a send runs.
    Q_INVOKABLE void send();
    QCoro::Task<> submit();

signals:
    void formChanged();
    void guestChanged();
    // The service took the comment: a reply form closes, the list reloads.
    void accepted();

private:
    SessionLink *session() const;
    std::optional<UserInfo> currentUser() const;

    PostId postId_ = 0;
    QString replyId_;
    QString replyAuthor_;
    QString text_;
    QString name_;
    QString email_;
    bool spoiler_ = false;
    bool busy_ = false;
    QPointer<SessionLink> session_;
    QMetaObject::Connection sessionChanged_;
};

} // namespace velmora
