#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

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

// The QML modules that hold the pages: one per page group under
// src/pages/<group>/, and the download manager's own.
namespace pagemodules {
inline constexpr auto home = "Velmora.Pages.Home";
inline constexpr auto browse = "Velmora.Pages.Browse";
inline constexpr auto lists = "Velmora.Pages.Lists";
inline constexpr auto reels = "Velmora.Pages.Reels";
inline constexpr auto title = "Velmora.Pages.Title";
inline constexpr auto auth = "Velmora.Pages.Auth";
inline constexpr auto account = "Velmora.Pages.Account";
inline constexpr auto downloads = "Velmora.Downloads";
} // namespace pagemodules

// What a row is matched against: the parts of one location.
struct RouteMatch
{
    QUrl location;
    QString key; // "/" and the first path segment
    std::optional<QString> id; // the second path segment
    std::optional<qint64> number; // the id as a whole number
    QMap<QString, QString> params;
};

// One row of the route table.
//   pattern  the location key, alone ("/lists": any id or none), with
//            "/{id}" (an id must be there) or with "/{number}" (the id must
//            be a whole number);
//   page     the page it builds, a QML component of that name in `module`;
//   module   the QML module of the page's file;
//   title    the title of the location key (the placeholder page's heading);
//   build    the page's arguments and value key; it may name another page of
//            the same module ("/search" without a query). Without it the page
//            has no arguments and no key.
struct RouteRow
{
    QString pattern;
    QString page;
    QString module;
    QString title;
    std::function<PageRoute(const RouteMatch &)> build;
};

// The rows, tested in order; the first that matches gives the page. A new
// page is one row here and its files in its module.
const QList<RouteRow> &routeTable();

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

    // { page, args, key, source, properties } for the location. Pages whose
    // file is not in their module yet show the placeholder page with the
    // title of their location key.
    Q_INVOKABLE QVariantMap buildPage(const QUrl &location) const;

    // The file of a page in its module ("qrc:/Velmora/Pages/Title/TitlePage.qml"),
    // or an empty URL while the module holds no such file.
    static QUrl pageSource(const QString &module, const QString &page);

private:
    explicit RouteTable(QObject *parent = nullptr);
};

} // namespace velmora
