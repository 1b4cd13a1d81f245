/*
 * Loads a title's comments page by page and keeps one state object per comment id, so that votes,
 * uncovered spoilers and open reply forms outlive both scrolling and reloads. Setting the post id
 * installs the fetch function and starts the list; until a positive id is set, more and reload do
 * nothing. After a change, reloadAround notes the affected row and resets the list, and
 * rowsSwapped reports where that thread is once the new rows are in.
 */
#include "pages/title/commentsstate.h"

#include "core/base/tasks.h"
#include "core/json/coercion.h"
#include "core/json/jsonvariant.h"
#include "core/links/linkgrouping.h"
#include "core/net/request.h"
#include "core/query/actions.h"
#include "core/store/storage.h"
#include "pages/title/commentitemstate.h"
#include "pages/title/comments_p.h"
#include "state/session.h"
#include "ui/dialogservice.h"
#include "ui/pageaction.h"
#include "ui/rtl.h"
#include "ui/toastcontroller.h"

#include <QQmlEngine>

#include <algorithm>

namespace velmora {

QCoro::Task<PageResult> fetchCommentsPage(QPointer<SessionLink> session, qint64 postId, int page)
{
    const QString url = comments::routeOf(session, QStringLiteral("post-comments"));
    auto request = postForm(url, Json{{"postId", postId}, {"page", page}, {"order", 1}});
    Json answer = co_await std::move(request);
    PageResult result;
    result.total = integer(field(answer, "total"));
    // More only while the service names a next page (false, null or a
    // text that is no number name none).
    result.hasMore = boolean(field(answer, "has_more")) && integer(field(answer, "next_page")).has_value();
    // The comments are moved out of the answer: neither copied nor read
    // into records that the list never uses.
    if (answer.is_object()) {
        // An object is accepted as well as an array, and iterating it gives its values: {"0": {…},
        // "1": {…}} yields two items. Entries that are not objects are skipped.
        if (const auto list = answer.find("comments");
            list != answer.end() && (list->is_array() || list->is_object())) {
            result.items.reserve(list->size());
            for (Json &item : *list)
                if (item.is_object())
                    result.items.push_back(std::move(item));
        }
    }
    co_return result;
}

CommentsState::CommentsState(QObject *parent) : QObject(parent)
{
    list_ = new PagedList({}, this);
    connect(list_, &PagedList::loadingChanged, this, &CommentsState::moreLabelChanged);
    rows_ = new CommentRows(this, list_);
    connect(rows_, &CommentRows::swapped, this, &CommentsState::rowsSwapped);
}

SessionLink *CommentsState::session() const
{
    return comments::linkOr(session_);
}

void CommentsState::setPostId(PostId postId)
{
    if (postId == postId_)
        return;
    postId_ = postId;
    // Cancels the report of a reload still under way for the previous title, whose kept row would
    // mean nothing among the new title's rows.
    keeping_ = false;
    dropStates();
    emit postIdChanged();
    list_->setFetchPage([self = QPointer<CommentsState>(this), postId](int page) {
        return fetchCommentsPage(self ? self->session() : nullptr, postId, page);
    });
    list_->requestReset();
}

QString CommentsState::moreLabel() const
{
    return list_->loading() ? QStringLiteral("در حال دریافت…") : QStringLiteral("نظرات بیشتر");
}

void CommentsState::more()
{
    if (postId_ > 0)
        list_->requestMore();
}

void CommentsState::reload()
{
    reloadAround(QString());
}

void CommentsState::reloadAround(const QString &threadId)
{
    if (postId_ <= 0)
        return;
    keeping_ = true;
    keptId_ = threadId;
    keptRow_ = rows_->rowOf(threadId);
    if (keptRow_ < 0)
        keptId_.clear();
    // Emitted before the reset, while the old rows are still there for the view to note its place.
    emit aboutToReload(keptRow_);
    list_->requestReset();
}

void CommentsState::rowsSwapped()
{
    // Clearing the flag as it is read keeps resets that no change caused, such as a new title's
    // first load, from emitting reloaded.
    if (!std::exchange(keeping_, false))
        return;
    int row = -1;
    if (!keptId_.isEmpty() && rows_->count() > 0) {
        row = rows_->rowOf(keptId_);
        // With the thread gone, its old row is capped to the last one: row 7 with 5 rows left
        // becomes 4.
        if (row < 0)
            row = std::min(keptRow_, rows_->count() - 1);
    }
    emit reloaded(row);
}

CommentsState::~CommentsState()
{
    // The comments' delegates may outlive the section's state while the page is
    // torn down: the states they read go after them.
    for (const Kept &kept : std::as_const(states_)) {
        // Without a parent, the state is not destroyed with this object's children but later, from
        // the event loop.
        kept.state->setParent(nullptr);
        kept.state->deleteLater();
    }
}

void CommentsState::dropStates()
{
    for (const Kept &kept : std::as_const(states_))
        kept.state->deleteLater();
    states_.clear();
}

CommentItemState *CommentsState::stateAt(int row)
{
    if (row < 0 || row >= list_->count())
        return nullptr;
    const Json &item = list_->items()[size_t(row)];
    QString id = str(field(item, "comment_ID")).value_or(QString());
    // A comment without an id is keyed by its position, "#3" for row 3, so its state belongs to
    // the row.
    if (id.isEmpty())
        id = QStringLiteral("#") + QString::number(row);
    Kept &kept = states_[id];
    if (!kept.state) {
        kept.state = new CommentItemState(this);
        kept.state->setSession(session_);
        QQmlEngine::setObjectOwnership(kept.state, QQmlEngine::CppOwnership);
        connect(kept.state, &CommentItemState::listStale, this, [this, id] { reloadAround(id); });
    }
    // The raw object is read again only once per list generation; repeated calls in between return
    // the state untouched.
    if (kept.generation != list_->generation()) {
        kept.generation = list_->generation();
        kept.state->setComment(item);
    }
    return kept.state;
}

} // namespace velmora
