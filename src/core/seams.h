#pragma once

// The few things the query views, page requests and the inbox need of the
// signed-in state and the server settings, kept small so that the session and
// the content models can be plugged in without these classes knowing them.

#include "core/coercion.h"
#include "core/json.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace velmora {

// Route key to absolute URL ("appRouts" of the server settings).
using RouteMap = QMap<QString, QString>;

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

// The link of the session above every page; absent before boot has finished.
extern QPointer<SessionLink> sessionLink;
// authVersion of the process-wide link, 0 while there is none.
int currentAuthVersion();

// Minimal records of the taxonomy answers the page requests read. They have
// the fields and fromJson of the content models' Term and Collection.
struct TermRecord
{
    qint64 id = 0;
    QString name;
    static TermRecord fromJson(const Json &json)
    {
        return {integer(field(json, "term_id")).value_or(0), str(field(json, "name")).value_or(QString())};
    }
};

struct CollectionRecord
{
    qint64 id = 0;
    QString name;
    qint64 count = 0;
    std::optional<QString> thumbnail;
    static CollectionRecord fromJson(const Json &json)
    {
        return {integer(field(json, "term_id")).value_or(0), str(field(json, "name")).value_or(QString()),
                integer(field(json, "count")).value_or(0), nonEmpty(field(json, "thumbnail"))};
    }
};

// A choice of a picker: a label and its value.
struct ChoiceItem
{
    QString label;
    QString value;
};

} // namespace velmora
