#pragma once

// The few things the query views, page requests and the inbox need of the
// signed-in state and the server settings, kept small so that the session and
// the content models can be plugged in without these classes knowing them.

#include "core/base/json.h"
#include "core/boot/appsettings.h"
#include "core/json/models.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace velmora {

// The signed-in state as the query views and the inbox see it. The session
// fills the three providers and calls notify() every time it notifies.
class SessionLink : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Raised by every sign-in and sign-out.
    std::function<int()> authVersion = [] { return 0; };
    // A bearer token is set.
    std::function<bool()> isLoggedIn = [] { return false; };
    // The URL of a route key, absent when the server sent none.
    std::function<std::optional<QString>(const QString &key)> route = [](const QString &) {
        return std::optional<QString>();
    };

    void notify() { emit changed(); }

signals:
    void changed();
};

// The URL of a route key of the link, empty without a link or without the key.
inline QString routeUrl(const SessionLink *link, const QString &key)
{
    return link ? link->route(key).value_or(QString()) : QString();
}

// The link of the session above every page; absent before boot has finished.
extern QPointer<SessionLink> sessionLink;
// authVersion of the process-wide link, 0 while there is none.
int currentAuthVersion();

} // namespace velmora
