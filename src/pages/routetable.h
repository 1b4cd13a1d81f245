#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace velmora {

// The page a location shows: the page's name, its arguments and its value
// key (empty when the page has none).
struct PageRoute
{
    QString page;
    QVariantMap args;
    QString key;
    friend bool operator==(const PageRoute &, const PageRoute &) = default;
};

// The route table: every location to its page. Malformed ids never fail:
// "/title" without a numeric id gives the placeholder page, "/lists" with one
// that is not a number the public lists, any unknown key the home page.
PageRoute routeFor(const QUrl &location);

// The title of a location key for the placeholder page (empty when unknown).
QString placeholderTitle(const QString &key);

// The placeholder page's name.
inline constexpr auto placeholderPageName = "PlaceholderPage";

// Builds pages for QML: RouteTable.buildPage(uri) gives the component's
// source, its initial properties and the route.
class RouteTable : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static RouteTable *create(QQmlEngine *, QJSEngine *);

    // { page, args, key, source, properties } for the location. Pages that
    // are not built yet show the placeholder page with their title.
    Q_INVOKABLE QVariantMap buildPage(const QUrl &location) const;

    // The QML file of a page, or an empty URL when it is not built yet.
    static QUrl pageSource(const QString &page);

private:
    explicit RouteTable(QObject *parent = nullptr);
};

} // namespace velmora
