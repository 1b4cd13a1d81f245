#pragma once

#include <QPointer>
#include <QQuickWindow>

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

// Moves `receiver`'s watch of the window's focus (`moved` called whenever
// the active focus item changes) from the window it watches to `next`.
template <typename R>
void moveFocusWatch(R *receiver, QPointer<QQuickWindow> &watched, QQuickWindow *next, void (R::*moved)())
{
    if (watched == next)
        return;
    if (watched)
        QObject::disconnect(watched, nullptr, receiver, nullptr);
    watched = next;
    if (watched)
        QObject::connect(watched, &QQuickWindow::activeFocusItemChanged, receiver, moved);
}

} // namespace velmora
