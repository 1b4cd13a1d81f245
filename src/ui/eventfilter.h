#pragma once

#include <QPointer>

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

} // namespace velmora
