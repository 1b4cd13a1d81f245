#pragma once

// What the comment states share; not for use outside this folder.

#include "core/boot/seams.h"

#include <QPointer>
#include <QString>

namespace velmora::comments {

inline QString routeOf(SessionLink *session, const QString &key)
{
    // A missing key sends to an empty address, which fails like any request.
    return session ? session->route(key).value_or(QString()) : QString();
}

inline SessionLink *linkOr(const QPointer<SessionLink> &own)
{
    return own ? own.data() : sessionLink.data();
}

} // namespace velmora::comments
