#pragma once

#include "core/base/json.h"
#include "core/boot/seams.h"
#include "core/json/models.h"
#include "core/query/pagedlist.h"

#include <QAbstractListModel>
#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QHash>

#include <functional>
#include <optional>

namespace velmora {

class CommentItemState;

// The stored map of this device's comment votes: comment id to "like" or
// "dislike". It only grows.
inline const QString commentVotesKey = QStringLiteral("voteComment");

// One page of a title's comments ("post-comments"): the comments' raw
// objects, the total, and whether another page follows ("has_more" and a
// "next_page" that is a number).
QCoro::Task<PageResult> fetchCommentsPage(QPointer<SessionLink> session, qint64 postId, int page);

class CommentsState;

// The rows of the title page's list: one per top-level comment (its replies
// drawn inside it), with the one role "commentState", the comment's
// CommentItemState (kept by CommentsState, so a reused row view shows its
// new comment's state as it was).
// A reset of the list (after a change the service took) empties it before
// its first page comes again: the rows stay as they were until that page
// has come (or failed), and then go and come back in one step, so that the
// list view never stands empty in between, which would send it to its top.
class CommentRows : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by CommentsState")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { CommentStateRole = Qt::UserRole + 1 };

    CommentRows(CommentsState *owner, PagedList *list);

    int count() const { return count_; }
    // Waiting for the first page of a reset, showing the rows from before it.
    bool holding() const { return holding_; }
    // The row of the top-level comment with this id; -1 when none.
    int rowOf(const QString &id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();
    // The rows of a reset have come in place of the ones before it.
    void swapped();

private:
    CommentItemState *stateOf(int row) const;
    void swap();

    CommentsState *owner_;
    PagedList *list_;
    int count_ = 0;
    int generation_ = 0;
    bool holding_ = false;
    // The states handed out, by row; while holding, the only ones shown.
    mutable std::vector<QPointer<CommentItemState>> made_;
};

// The comments of a title: the paged list, asked for its first page as soon
// as the post id is set; reset after every change the service accepted.
// The state of each comment (its vote, its uncovered spoiler, its open reply
// form) is kept here by comment id, so that a view made again for a comment
// that scrolled away shows it as it was, also after a reload.
// A reload after a change tells the view which row it came from
// (aboutToReload) and where that comment is in the new rows (reloaded), so
// that the page keeps the user's place.
class CommentsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int postId READ postIdValue WRITE setPostIdValue NOTIFY postIdChanged)
    Q_PROPERTY(velmora::PagedList *list READ list CONSTANT)
    // The rows the page's list view shows.
    Q_PROPERTY(velmora::CommentRows *rows READ rows CONSTANT)
    // The more button's label: "نظرات بیشتر", or "در حال دریافت…" while a page loads.
    Q_PROPERTY(QString moreLabel READ moreLabel NOTIFY moreLabelChanged)

public:
    explicit CommentsState(QObject *parent = nullptr);
    ~CommentsState() override;

    qint64 postId() const { return postId_; }
    int postIdValue() const { return int(postId_); }
    void setPostIdValue(int postId) { setPostId(postId); }
    // The first id set starts the list; later changes load the new title's comments.
    void setPostId(qint64 postId);
    PagedList *list() const { return list_; }
    CommentRows *rows() const { return rows_; }
    QString moreLabel() const;

    // The route map and signed-in state; the process-wide link when none is set.
    void setSession(SessionLink *session) { session_ = session; }

    Q_INVOKABLE void more();
    // Reloads the list after a change made in the form of a new comment.
    Q_INVOKABLE void reload();
    // Reloads the list after a change made in the thread of the top-level
    // comment with this id (a reply, a deletion, at any depth).
    void reloadAround(const QString &threadId);

    // The state of the comment in a row of the list, made when first asked
    // for and kept while the title stays; null for a row that is not there.
    CommentItemState *stateAt(int row);
    // How many comment states exist (created for the rows delegates asked for).
    int stateCount() const { return int(states_.size()); }

signals:
    void postIdChanged();
    void moreLabelChanged();
    // A reload after a change starts: the change was made in the row's
    // thread, or in the form above the rows (-1).
    void aboutToReload(int row);
    // Its rows are in: the row of that thread now (by its id; where it was
    // when it is gone, as after its deletion), -1 for the form's.
    void reloaded(int row);

private:
    SessionLink *session() const;
    void dropStates();
    void rowsSwapped();

    struct Kept
    {
        CommentItemState *state = nullptr;
        int generation = -1; // the list's generation the state last read
    };

    qint64 postId_ = 0;
    PagedList *list_ = nullptr;
    CommentRows *rows_ = nullptr;
    QPointer<SessionLink> session_;
    QHash<QString, Kept> states_;
    // The reload after a change: whether one runs, the thread's id and row.
    bool keeping_ = false;
    QString keptId_;
    int keptRow_ = -1;
};

// The form of a new comment or of a reply ("send-comment"): the text, the
// guest's name and e-mail, the spoiler flag and the busy flag of a send.
class CommentFormState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int postId READ postIdValue WRITE setPostIdValue NOTIFY formChanged)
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

    qint64 postId() const { return postId_; }
    void setPostId(qint64 postId);
    int postIdValue() const { return int(postId_); }
    void setPostIdValue(int postId) { setPostId(postId); }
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

    qint64 postId_ = 0;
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
