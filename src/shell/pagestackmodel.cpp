#include "shell/pagestackmodel.h"

#include <QSet>

namespace velmora {

PageStackModel::PageStackModel(QObject *parent) : QAbstractListModel(parent) {}

void PageStackModel::setRouter(AppRouter *router)
{
    if (router_ == router)
        return;
    if (router_)
        disconnect(router_, nullptr, this, nullptr);
    router_ = router;
    if (router_)
        connect(router_, &AppRouter::changed, this, &PageStackModel::sync);
    sync();
    emit routerChanged();
}

void PageStackModel::sync()
{
    const QList<RouterEntry> next = router_ ? router_->entries() : QList<RouterEntry>{};
    const int before = count();
    const int oldTop = before - 1;
    QSet<int> nextIds;
    for (const RouterEntry &e : next)
        nextIds.insert(e.id);
    // Entries that left the stack, from the top down.
    for (int row = count() - 1; row >= 0; --row) {
        if (!nextIds.contains(entries_[row].id)) {
            beginRemoveRows({}, row, row);
            entries_.removeAt(row);
            endRemoveRows();
        }
    }
    // What stays keeps its order; new entries (push, replace) come on top.
    int kept = count();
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
    const int newTop = count() - 1;
    if (oldTop != newTop || kept != before) {
        for (int row : {oldTop, newTop, newTop - 1}) {
            if (row >= 0 && row < count())
                emit dataChanged(index(row), index(row), {IsTopRole});
        }
    }
    if (before != count())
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
    const RouterEntry &e = entries_[index.row()];
    switch (role) {
    case EntryIdRole:
        return e.id;
    case LocationRole:
        return e.uri;
    case IsTopRole:
        return index.row() == count() - 1;
    }
    return {};
}

QHash<int, QByteArray> PageStackModel::roleNames() const
{
    return {{EntryIdRole, "entryId"}, {LocationRole, "location"}, {IsTopRole, "isTop"}};
}

} // namespace velmora
