/*
 * Presents a paged list as one flat model: the list's posts first, at their own row numbers, then
 * placeholder rows counted by placeholders_. The list's row signals are passed on unchanged, while
 * its changed signal leads to follow(), which alone adds or removes placeholders outside a reset.
 * Mode and retry state are worked out on demand from the list and placeholders_, so stateChanged
 * has to follow whatever alters them. The same list also goes to the GridRows object, which gets
 * its column count from the metrics of the current width.
 */
#include "ui/postgrid.h"

#include "core/query/pagedlist.h"
#include "core/query/pagerequests.h"
#include "core/query/postlist.h"
#include "ui/furniture.h"

#include <cmath>

namespace velmora {

PostGridModel::PostGridModel(QObject *parent) : QAbstractListModel(parent), rows_(new GridRows(this))
{
    rows_->setColumns(metrics_.columns);
}

QObject *PostGridModel::list() const
{
    return list_;
}

void PostGridModel::disconnectList()
{
    // Most of these connections end in lambdas, which cannot be named to disconnect them one by
    // one, so their handles are kept.
    for (const QMetaObject::Connection &c : std::as_const(connections_))
        disconnect(c);
    connections_.clear();
}

void PostGridModel::setList(QObject *object)
{
    auto *list = qobject_cast<PagedList *>(object);
    if (list == list_)
        return;
    // The reset covers the swap of list and placeholder count together, so neither needs row
    // signals of its own.
    beginResetModel();
    disconnectList();
    list_ = list;
    placeholders_ = wantedPlaceholders();
    if (list_) {
        // The posts' rows are the list's own; the placeholders follow them.
        connections_ << connect(list_, &QAbstractItemModel::rowsAboutToBeInserted, this,
                                [this](const QModelIndex &, int first, int last) { beginInsertRows({}, first, last); });
        connections_ << connect(list_, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
        connections_ << connect(list_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                                [this](const QModelIndex &, int first, int last) { beginRemoveRows({}, first, last); });
        connections_ << connect(list_, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
        connections_ << connect(list_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        connections_ << connect(list_, &QAbstractItemModel::modelReset, this, [this] {
            // Counted anew before the reset ends, so that views read a row count that fits the
            // list's new content.
            placeholders_ = wantedPlaceholders();
            endResetModel();
            emit stateChanged();
        });
        connections_ << connect(list_, &QAbstractItemModel::dataChanged, this,
                                [this](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                                    emit dataChanged(index(from.row()), index(to.row()), roles);
                                });
        connections_ << connect(list_, &PagedList::changed, this, &PostGridModel::follow);
        // The QPointer is already null when destroyed is emitted, so itemCount() is 0 here and
        // clearing the placeholders leaves the model empty.
        connections_ << connect(list_, &QObject::destroyed, this, [this] {
            beginResetModel();
            disconnectList();
            placeholders_ = 0;
            endResetModel();
            emit stateChanged();
        });
    }
    endResetModel();
    rows_->setModel(list_);
    emit listChanged();
    emit stateChanged();
}

void PostGridModel::setWidth(double width)
{
    // NaN never equals itself, so without the second test a NaN width would signal a change on
    // every call.
    if (width == width_ || (std::isnan(width) && std::isnan(width_)))
        return;
    width_ = width;
    metrics_ = postgrid::metrics(width);
    rows_->setColumns(metrics_.columns);
    emit metricsChanged();
}

void PostGridModel::setRemovable(bool removable)
{
    if (removable == removable_)
        return;
    removable_ = removable;
    emit removableChanged();
}

int PostGridModel::itemCount() const
{
    return list_ ? list_->count() : 0;
}

int PostGridModel::wantedPlaceholders() const
{
    if (!list_)
        return 0;
    if (list_->count() > 0)
        return list_->loading() ? postgrid::morePlaceholders : 0;
    if (list_->hasError())
        return 0;
    // A list that has more to come but is not loading yet counts as waiting, so the grid does not
    // show as empty before its first page.
    return list_->loading() || list_->hasMore() ? postgrid::firstPlaceholders : 0;
}

void PostGridModel::follow()
{
    const int wanted = wantedPlaceholders();
    // Placeholders start after the last post, so the posts' own row signals must have been passed
    // on before this. With 20 posts in and 18 placeholders left from the first load, none wanted
    // removes rows 20 to 37; 6 wanted removes 26 to 37.
    const int first = itemCount();
    if (wanted > placeholders_) {
        beginInsertRows({}, first + placeholders_, first + wanted - 1);
        placeholders_ = wanted;
        endInsertRows();
    } else if (wanted < placeholders_) {
        beginRemoveRows({}, first + wanted, first + placeholders_ - 1);
        placeholders_ = wanted;
        endRemoveRows();
    }
    emit stateChanged();
}

PostGridModel::Mode PostGridModel::mode() const
{
    if (!list_)
        return Empty;
    // Posts come before the error test: a failure with posts present keeps the cells and shows
    // through showsRetry() instead.
    if (list_->count() > 0)
        return Cells;
    if (list_->hasError())
        return Failed;
    return placeholders_ > 0 ? Cells : Empty;
}

bool PostGridModel::showsRetry() const
{
    return list_ && list_->count() > 0 && list_->hasError();
}

void PostGridModel::retryPage()
{
    if (list_)
        list_->requestMore();
}

void PostGridModel::restart()
{
    if (list_)
        list_->requestReset();
}

int PostGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : cellCount();
}

QVariant PostGridModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    // Without a list itemCount() is 0, so every row counts as a placeholder and list_ is not
    // dereferenced below.
    const bool placeholder = row >= itemCount();
    if (role == PlaceholderRole)
        return placeholder;
    if (placeholder)
        return postRoleData(Post(), role);
    const Json &item = list_->items()[size_t(row)];
    // The Post is a temporary over the list's own item, passed with an empty owner pointer, so it
    // must not be kept beyond this call.
    return postRoleData(Post(JsonRef(std::shared_ptr<const Json>(), &item)), role);
}

QHash<int, QByteArray> PostGridModel::roleNames() const
{
    QHash<int, QByteArray> names = postRoleNames();
    names.insert(PlaceholderRole, "placeholder");
    return names;
}

} // namespace velmora
