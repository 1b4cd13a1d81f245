/*
 * Mirrors the router's stack of entries as list rows, bottom first, and can hold a popped top
 * entry as one extra last row until a timer removes it. Each router change leads to a sync that
 * compares entry ids and turns the difference into row removals, insertions or, for a reordered
 * stack, a reset. The extra row lies outside the stored entries, so a sync drops it before working
 * with row numbers.
 */
#include "shell/pagestackmodel.h"

#include "shell/shellrules.h"

#include <QSet>

namespace velmora {

PageStackModel::PageStackModel(QObject *parent) : QAbstractListModel(parent), leaveMs_(ShellRules::pageFadeOutMs)
{
    leaveTimer_.setSingleShot(true);
    connect(&leaveTimer_, &QTimer::timeout, this, [this] {
        // Dropping the row doesn't announce the new count itself; this handler must, while sync
        // compares the counts at its end.
        dropLeaving();
        emit countChanged();
    });
}

void PageStackModel::setRouter(AppRouter *router)
{
    if (router_ == router)
        return;
    if (router_)
        disconnect(router_, nullptr, this, nullptr);
    router_ = router;
    if (router_)
        connect(router_, &AppRouter::changed, this, &PageStackModel::sync);
    // Loads the new router's entries at once; a null router empties the list.
    sync();
    emit routerChanged();
}

void PageStackModel::setLeaveMs(int ms)
{
    if (ms == leaveMs_)
        return;
    // A leave already under way keeps the duration its timer was started with.
    leaveMs_ = ms;
    emit leaveMsChanged();
}

void PageStackModel::dropLeaving()
{
    // Stopped even when called from sync, or an old timeout could cut short the next leaving row.
    leaveTimer_.stop();
    if (!leaving_)
        return;
    const int row = int(entries_.size());
    beginRemoveRows({}, row, row);
    leaving_.reset();
    endRemoveRows();
}

void PageStackModel::sync()
{
    // Taken before the leaving row goes, so the comparison at the end covers that row too.
    const int rowsBefore = count();
    dropLeaving();
    const QList<RouterEntry> next = router_ ? router_->entries() : QList<RouterEntry>{};
    const int before = int(entries_.size());
    const int oldTop = before - 1;

    // A pop: what stays is the bottom of the stack as it was. The old top
    // stays a while as the leaving row; entries between go at once.
    bool isPop = !next.isEmpty() && next.size() < before;
    for (int row = 0; isPop && row < next.size(); ++row)
        isPop = entries_[row].id == next[row].id;
    if (isPop) {
        // With ids 1, 2, 3, 4 going to 1, 2, kept is 2 and oldTop 3: row 2 (id 3) is removed, and
        // id 4 moves down to row 2.
        const int kept = int(next.size());
        if (oldTop > kept) {
            beginRemoveRows({}, kept, oldTop - 1);
            entries_.remove(kept, oldTop - kept);
            endRemoveRows();
        }
        // The old top is now the row just above what stays.
        if (leaveMs_ > 0) {
            // The row stays where it is and only its storage changes, so views get dataChanged
            // rather than a removal, and their delegate for it lives on.
            leaving_ = entries_.takeLast();
            const QModelIndex leavingRow = index(kept);
            emit dataChanged(leavingRow, leavingRow, {IsTopRole, LeavingRole});
            leaveTimer_.start(leaveMs_);
        } else {
            beginRemoveRows({}, kept, kept);
            entries_.removeLast();
            endRemoveRows();
        }
        emit dataChanged(index(kept - 1), index(kept - 1), {IsTopRole});
        if (rowsBefore != count())
            emit countChanged();
        return;
    }

    QSet<int> nextIds;
    for (const RouterEntry &e : next)
        nextIds.insert(e.id);
    // Entries that left the stack, from the top down.
    for (int row = int(entries_.size()) - 1; row >= 0; --row) {
        // Going downwards, a removal doesn't shift the rows still to be checked.
        if (!nextIds.contains(entries_[row].id)) {
            beginRemoveRows({}, row, row);
            entries_.removeAt(row);
            endRemoveRows();
        }
    }
    // What stays keeps its order; new entries (push, replace) come on top.
    const int kept = int(entries_.size());
    for (int row = 0; row < kept; ++row) {
        if (entries_[row].id != next[row].id) {
            // Not a stack change; start over.
            beginResetModel();
            entries_ = next;
            endResetModel();
            emit countChanged();
            return;
        }
    }
    if (next.size() > kept) {
        beginInsertRows({}, kept, int(next.size()) - 1);
        for (int row = kept; row < next.size(); ++row)
            entries_.append(next[row]);
        endInsertRows();
    }
    // The top flag moved when the top changed.
    const int newTop = int(entries_.size()) - 1;
    // A replaced top keeps its row number: from ids 1, 2 to 1, 3 both tops are row 1, but kept is
    // 1 and before 2.
    if (oldTop != newTop || kept != before) {
        for (int row : {oldTop, newTop, newTop - 1}) {
            // The old top may lie past the new end, and an empty stack gives -1.
            if (row >= 0 && row < int(entries_.size()))
                emit dataChanged(index(row), index(row), {IsTopRole});
        }
    }
    if (rowsBefore != count())
        emit countChanged();
}

int PageStackModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant PageStackModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    // The row just past the entries can only be the leaving one, as the check above has ruled out
    // rows beyond the count.
    const bool isLeaving = index.row() == entries_.size();
    const RouterEntry &e = isLeaving ? *leaving_ : entries_[index.row()];
    switch (role) {
    case EntryIdRole: return e.id;
    case LocationRole: return e.uri;
    case IsTopRole: return !isLeaving && index.row() == entries_.size() - 1;
    case LeavingRole: return isLeaving;
    }
    return {};
}

QHash<int, QByteArray> PageStackModel::roleNames() const
{
    return {{EntryIdRole, "entryId"}, {LocationRole, "location"}, {IsTopRole, "isTop"}, {LeavingRole, "leaving"}};
}

} // namespace velmora
