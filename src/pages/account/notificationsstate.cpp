/*
 * Stands between the inbox page and the notifications store: it passes on the store's changes as
 * storeChanged() and derives the page's flags and subtitle from it on each read. Its own state is
 * the id of the expanded card. The store is held by QPointer and may be null, so the getters check
 * it first.
 */
#include "pages/account/notificationsstate.h"

#include "core/base/tasks.h"
#include "state/notificationsstore.h"

namespace velmora {

NotificationsViewState::NotificationsViewState(QObject *parent)
    : NotificationsViewState(NotificationsStore::current(), parent)
{ }

NotificationsViewState::NotificationsViewState(NotificationsStore *store, QObject *parent)
    : QObject(parent), store_(store)
{
    if (!store_)
        return;
    // Connected before the refresh is asked for, so a change it raises at once is not missed.
    connect(store_, &NotificationsStore::changed, this, &NotificationsViewState::storeChanged);
    store_->requestRefresh();
}

QAbstractItemModel *NotificationsViewState::items() const
{
    return store_ ? store_->itemList() : nullptr;
}

QString NotificationsViewState::subtitle() const
{
    // A null store also ends here, which makes the plain use of store_ below valid.
    if (!canMarkAll())
        return {};
    return QString::number(store_->unreadCount()) + QStringLiteral(" خوانده‌نشده");
}

bool NotificationsViewState::canMarkAll() const
{
    return store_ && store_->unreadCount() >= 1;
}

bool NotificationsViewState::showSpinner() const
{
    return store_ && store_->loading() && !store_->loaded();
}

bool NotificationsViewState::showEmpty() const
{
    return store_ && store_->loaded() && store_->items().empty();
}

bool NotificationsViewState::isExpanded(double id) const
{
    return expanded_ && *expanded_ == qint64(id);
}

void NotificationsViewState::open(double id, bool isRead)
{
    const qint64 n = qint64(id);
    // With 7 open, a click on 7 leaves no card open and a click on 9 moves the expansion to 9. An
    // empty optional equals no id, not even 0.
    if (expanded_ == n)
        expanded_.reset();
    else
        expanded_ = n;
    emit expandedChanged();
    // By its own id, also 0: an item without an id never marks the whole inbox.
    if (!isRead && store_)
        spawn(store_->markRead(n));
}

void NotificationsViewState::markAllRead()
{
    if (store_)
        spawn(store_->markRead());
}

} // namespace velmora
