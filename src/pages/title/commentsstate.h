#pragma once

#include "core/base/json.h"
#include "core/boot/seams.h"
#include "core/json/models.h"
#include "core/query/pagedlist.h"
#include "pages/title/commentrows.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace velmora {

class CommentItemState;

// One page of a title's comments ("post-comments"): the comments' raw
// objects, the total, and whether another page follows ("has_more" and a
// "next_page" that is a number).
QCoro::Task<PageResult> fetchCommentsPage(QPointer<SessionLink> session, qint64 postId, int page);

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
    Q_PROPERTY(double postId READ qmlPostId WRITE setQmlPostId NOTIFY postIdChanged)
    Q_PROPERTY(velmora::PagedList *list READ list CONSTANT)
    // The rows the page's list view shows.
    Q_PROPERTY(velmora::CommentRows *rows READ rows CONSTANT)
    // The more button's label: "نظرات بیشتر", or "در حال دریافت…" while a page loads.
    Q_PROPERTY(QString moreLabel READ moreLabel NOTIFY moreLabelChanged)

public:
    explicit CommentsState(QObject *parent = nullptr);
    ~CommentsState() override;

    PostId postId() const { return postId_; }
    double qmlPostId() const { return toQmlPostId(postId_); }
    void setQmlPostId(double postId) { setPostId(fromQmlPostId(postId)); }
    // The first id set starts the list; later changes load the new title's comments.
    void setPostId(PostId postId);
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

    PostId postId_ = 0;
    PagedList *list_ = nullptr;
    CommentRows *rows_ = nullptr;
    QPointer<SessionLink> session_;
    QHash<QString, Kept> states_;
    // The reload after a change: whether one runs, the thread's id and row.
    bool keeping_ = false;
    QString keptId_;
    int keptRow_ = -1;
};

} // namespace velmora
