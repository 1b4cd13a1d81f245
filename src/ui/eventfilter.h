#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>

class QQuickWindow;

namespace velmora {

// Moves `filter` from the object it watches to `next` (to none for null);
// false when it watches `next` already. The key and pointer rules that
// watch their item, or the window their item is in, follow it so.
template <typename T>
bool moveEventFilter(QObject *filter, QPointer<T> &watched, T *next)
{
    if (watched == next)
        return false;
    if (watched)
        watched->removeEventFilter(filter);
    watched = next;
    if (watched)
        watched->installEventFilter(filter);
    return true;
}

// Calls `watch` with the window `item` is shown in (null for none) now, and
// again whenever the item moves into another window, for as long as
// `context` lives and keeps its connections to the item. The rules that
// look at their item's window (its key presses, its focus) follow it so.
template <typename Watch>
void followWindowOf(QQuickItem *item, QObject *context, Watch watch)
{
    if (item)
        QObject::connect(item, &QQuickItem::windowChanged, context, watch);
    watch(item ? item->window() : nullptr);
}

} // namespace velmora
