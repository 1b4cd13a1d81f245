/*
 * Keeps JSON items as a flat Qt item model that grows by one page per request to fetchPage_.
 * loadMore, reset and removeWhere take a snapshot of the flags, change the members, then hand the
 * snapshot to notify, which works out the signals to emit. loadMore is suspended while a page is
 * fetched, so the list can be reset or destroyed meanwhile; generation_ and a guarded pointer tell
 * it afterwards whether the answer still belongs here.
 */
#include "core/query/pagedlist.h"

#include "core/base/tasks.h"
#include "core/json/coercion.h"
#include "core/json/jsonvariant.h"
#include "core/net/request.h"

#include <QPointer>

namespace velmora {

PagedList::PagedList(FetchPage fetchPage, QObject *parent)
    : QAbstractListModel(parent), fetchPage_(std::move(fetchPage))
{ }

PagedList::Flags PagedList::flags() const
{
    return {count(), total_, loading_, hasMore_, error_, initialLoading(), page_, generation_};
}

void PagedList::notify(const Flags &before)
{
    if (before.count != count())
        emit countChanged();
    if (before.total != total_)
        emit totalChanged();
    if (before.loading != loading_)
        emit loadingChanged();
    if (before.hasMore != hasMore_)
        emit hasMoreChanged();
    if (before.error != error_)
        emit errorChanged();
    if (before.initialLoading != initialLoading())
        emit initialLoadingChanged();
    if (before.page != page_)
        emit pageChanged();
    if (before.generation != generation_)
        emit generationChanged();
    // Sent even when no flag differs, because rows can change while all the flags stay equal.
    emit changed();
}

QString PagedList::errorText() const
{
    return error_ ? errorMessage(error_) : QString();
}

QCoro::Task<> PagedList::loadMore()
{
    if (loading_ || !hasMore_)
        co_return;
    const Flags before = flags();
    loading_ = true;
    error_ = nullptr;
    notify(before);
    // Taken before the wait, since a reset during it raises generation_ and puts page_ back to 0.
    const int generation = generation_;
    const int next = page_ + 1;

    // The list may be destroyed during the wait, so after it members are reached through this
    // pointer, which is then null.
    QPointer<PagedList> self(this);
    std::optional<PageResult> result;
    std::exception_ptr failure;
    try {
        // The call itself is inside the try, so a fetch function that throws at once ends in
        // error_ like a failed request.
        auto task = fetchPage_(next);
        result = co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    // loading_ stays untouched here: the reset that raised the generation cleared it, and the load
    // that reset started may own it by now.
    if (!self || self->generation_ != generation)
        co_return;

    // A new snapshot, because removeWhere may have changed the count and total during the wait.
    const Flags after = self->flags();
    if (result) {
        self->page_ = next;
        // An empty page must not announce rows, as its last row would come before its first. With
        // 20 items held and 10 arriving, the new rows are 20 to 29.
        if (!result->items.empty()) {
            const int first = int(self->items_.size());
            self->beginInsertRows({}, first, first + int(result->items.size()) - 1);
            for (Json &item : result->items)
                self->items_.push_back(std::move(item));
            self->endInsertRows();
        }
        if (result->total)
            self->total_ = result->total;
        self->hasMore_ = result->hasMore;
    } else {
        self->error_ = failure;
    }
    self->loading_ = false;
    self->notify(after);
}

QCoro::Task<> PagedList::reset()
{
    const Flags before = flags();
    ++generation_;
    if (!items_.empty()) {
        beginRemoveRows({}, 0, int(items_.size()) - 1);
        items_.clear();
        endRemoveRows();
    }
    total_.reset();
    hasMore_ = true;
    error_ = nullptr;
    // Without this, a load still under way would make the loadMore below return at once and leave
    // the list empty.
    loading_ = false;
    page_ = 0;
    notify(before);
    auto task = loadMore();
    co_await std::move(task);
}

void PagedList::removeWhere(const std::function<bool(const Json &)> &test)
{
    const Flags before = flags();
    std::vector<bool> hit(items_.size());
    // Every item is tested before the first removal, so hit[i] matches the original row i.
    for (size_t i = 0; i < items_.size(); ++i)
        hit[i] = test(items_[i]);
    qint64 removed = 0;
    // Contiguous runs from the end, so the rows before stay where they are.
    for (int row = int(items_.size()) - 1; row >= 0; --row) {
        if (!hit[size_t(row)])
            continue;
        int first = row;
        while (first > 0 && hit[size_t(first - 1)])
            --first;
        // With hits at rows 1, 2 and 4, row 4 goes first, then rows 1 to 2 together, and removed
        // ends at 3.
        beginRemoveRows({}, first, row);
        items_.erase(items_.begin() + first, items_.begin() + row + 1);
        endRemoveRows();
        removed += row - first + 1;
        row = first;
    }
    if (total_)
        *total_ -= removed;
    notify(before);
}

void PagedList::updateWhere(const std::function<bool(Json &)> &update)
{
    for (size_t i = 0; i < items_.size(); ++i) {
        if (update(items_[i])) {
            const QModelIndex at = index(int(i));
            emit dataChanged(at, at);
        }
    }
    emit changed();
}

void PagedList::requestMore()
{
    spawn(loadMore());
}

void PagedList::requestNext()
{
    if (!error_)
        spawn(loadMore());
}

void PagedList::requestReset()
{
    spawn(reset());
}

int PagedList::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row of this flat list and has no children.
    return parent.isValid() ? 0 : int(items_.size());
}

QVariant PagedList::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Json &item = items_[size_t(index.row())];
    switch (role) {
    case ItemRole: return jsonToVariant(item);
    case ItemIdRole: {
        // "ID" wins over "id"; an item with neither gives an invalid QVariant.
        auto id = integer(field(item, "ID"));
        if (!id)
            id = integer(field(item, "id"));
        return id ? QVariant(*id) : QVariant();
    }
    default: return {};
    }
}

QHash<int, QByteArray> PagedList::roleNames() const
{
    return {{ItemRole, "item"}, {ItemIdRole, "itemId"}};
}

} // namespace velmora
