/*
 * Presents the rows of a PagedList as a model that gives one CommentItemState per row. Normally
 * each insertion or removal in the list is passed on as the same change here, with made_ and
 * count_ kept in step. When the list resets, the model stops following it and goes on showing the
 * old rows, until swap replaces them all on the arrival of new rows or the end of loading. States
 * are asked of the owner only when a row is read, so inserting rows makes none.
 */
#include "pages/title/commentrows.h"

#include "core/base/tasks.h"
#include "core/json/coercion.h"
#include "core/json/jsonvariant.h"
#include "core/links/linkgrouping.h"
#include "core/net/request.h"
#include "core/query/actions.h"
#include "core/store/storage.h"
#include "pages/title/commentitemstate.h"
#include "pages/title/commentsstate.h"
#include "state/session.h"
#include "ui/dialogservice.h"
#include "ui/pageaction.h"
#include "ui/rtl.h"
#include "ui/toastcontroller.h"

namespace velmora {

CommentRows::CommentRows(CommentsState *owner, PagedList *list)
    : QAbstractListModel(owner), owner_(owner), list_(list), generation_(list->generation())
{
    connect(list_, &PagedList::rowsAboutToBeInserted, this, [this](const QModelIndex &, int first, int last) {
        if (!holding_)
            beginInsertRows({}, first, last);
    });
    connect(list_, &PagedList::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        if (holding_) {
            swap();
            return;
        }
        made_.insert(made_.begin() + first, size_t(last - first + 1), nullptr);
        count_ = list_->count();
        endInsertRows();
        emit countChanged();
    });
    connect(list_, &PagedList::rowsAboutToBeRemoved, this, [this](const QModelIndex &, int first, int last) {
        // All of them, for a reset: held until its first page comes.
        if (list_->generation() != generation_) {
            holding_ = true;
            return;
        }
        if (!holding_)
            beginRemoveRows({}, first, last);
    });
    connect(list_, &PagedList::rowsRemoved, this, [this](const QModelIndex &, int first, int last) {
        if (holding_)
            return;
        made_.erase(made_.begin() + first, made_.begin() + last + 1);
        count_ = list_->count();
        endRemoveRows();
        emit countChanged();
    });
    connect(list_, &PagedList::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
        if (!holding_)
            emit dataChanged(index(from.row()), index(to.row()), {CommentStateRole});
    });
    connect(list_, &PagedList::generationChanged, this, [this] {
        // A reset of an empty list has no rows to hold.
        if (!holding_)
            generation_ = list_->generation();
    });
    // The first page of a reset came with no comments, or failed.
    connect(list_, &PagedList::loadingChanged, this, [this] {
        if (holding_ && !list_->loading())
            swap();
    });
}

void CommentRows::swap()
{
    // Cleared first, so that stateOf may ask the owner for states when the view reads the inserted
    // rows. With 12 old and 10 new rows, 0 to 11 are removed and 0 to 9 inserted, and countChanged
    // follows once.
    holding_ = false;
    generation_ = list_->generation();
    if (count_ > 0) {
        beginRemoveRows({}, 0, count_ - 1);
        count_ = 0;
        made_.clear();
        endRemoveRows();
    }
    if (list_->count() > 0) {
        beginInsertRows({}, 0, list_->count() - 1);
        count_ = list_->count();
        made_.assign(size_t(count_), nullptr);
        endInsertRows();
    }
    emit countChanged();
    emit swapped();
}

int CommentRows::rowOf(const QString &id) const
{
    if (id.isEmpty())
        return -1;
    // The list has given up its rows by now, so ids are read from the states still on show. A row
    // whose state was never made is not found.
    if (holding_) {
        for (size_t row = 0; row < made_.size(); ++row)
            if (made_[row] && made_[row]->commentId() == id)
                return int(row);
        return -1;
    }
    const std::vector<Json> &items = list_->items();
    for (size_t row = 0; row < items.size(); ++row)
        if (str(field(items[row], "comment_ID")).value_or(QString()) == id)
            return int(row);
    return -1;
}

CommentItemState *CommentRows::stateOf(int row) const
{
    if (row < 0 || row >= count_)
        return nullptr;
    // A reference into made_, so a state fetched here is remembered for the next read. The entry
    // turns null by itself when its state is deleted, and the owner is then asked again.
    QPointer<CommentItemState> &made = made_[size_t(row)];
    // While held, the rows from before the reset show only the states they
    // had (a row first made then shows empty until the swap).
    if (!made && !holding_)
        made = owner_->stateAt(row);
    return made.data();
}

int CommentRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count_;
}

QVariant CommentRows::data(const QModelIndex &index, int role) const
{
    if (role != CommentStateRole
        || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return QVariant::fromValue(stateOf(index.row()));
}

QHash<int, QByteArray> CommentRows::roleNames() const
{
    return {{CommentStateRole, "commentState"}};
}

} // namespace velmora
