#pragma once

#include <QPointer>
#include <QQuickWindow>

namespace velmora {

// Moves `filter` from the window it watches to `window` (to none for
// null): the key and pointer rules that watch the window their item is in
// follow it when the item moves to another.
inline void watchWindowEvents(QObject *filter, QPointer<QQuickWindow> &watched, QQuickWindow *window)
{
    if (watched == window)
        return;
    if (watched)
        watched->removeEventFilter(filter);
    watched = window;
    if (watched)
        watched->installEventFilter(filter);
}

} // namespace velmora
