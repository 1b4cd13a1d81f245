#pragma once

#include "core/base/json.h"
#include "core/boot/seams.h"
#include "core/json/models.h"
#include "core/query/pagedlist.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace velmora {

class CommentItemState;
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

} // namespace velmora
