/*
 * Turns a location into the page that shows it. The location is split into its parts and tested
 * against one ordered, constant list of rows; the first row that fits gives the page's name,
 * arguments and value key. When none fits, a known location key falls back to the placeholder page
 * and an unknown one to the home page. For QML the result is then checked against the
 * application's resources, and the placeholder stands in for a page whose file isn't there.
 * Lookups only read the rows, so no call depends on an earlier one.
 */
#include "pages/routetable.h"

#include "core/query/searchquery.h"
#include "ui/location.h"

#include <QFile>
#include <QJSEngine>
#include <QQmlEngineExtensionPlugin>

// The page groups' QML modules (src/pages/<group>/), which every program that
// links the route table links too; imported here once, so that the pages the
// table finds in them load in any engine.
// The fuzz build reads the route table without the page groups' modules.
#ifndef VELMORA_NO_PAGE_GROUPS
Q_IMPORT_QML_PLUGIN(Velmora_Pages_HomePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_Pages_BrowsePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_Pages_ListsPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_Pages_ReelsPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_Pages_TitlePlugin)
Q_IMPORT_QML_PLUGIN(Velmora_Pages_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_Pages_AccountPlugin)
#endif

namespace velmora {

namespace {

// Must stay above `rows`: objects at namespace scope in one file are initialised in order of
// definition, and the rows copy this string while they are being built.
const QString browsePageName = QStringLiteral("BrowsePage");

// Gives every browse route the same three arguments, so the term, search and catalogue routes
// differ only in their values and in the key.
PageRoute browsePage(const QString &title, const QVariantMap &params, bool showFilters, const QString &key)
{
    return {browsePageName,
            {{QStringLiteral("title"), title},
             {QStringLiteral("params"), params},
             {QStringLiteral("showFilters"), showFilters}},
            key};
}

// "/movies" and "/series": one constant browse page each.
std::function<PageRoute(const RouteMatch &)> catalogue(const QString &title, const QString &cat, const QString &key)
{
    // Captures by value because the function is kept in `rows` long after this call returns. The
    // match is ignored: "/movies" gives {cat: "27"} and the key "movies" whatever parameters the
    // location carries.
    return [=](const RouteMatch &) { return browsePage(title, {{QStringLiteral("cat"), cat}}, true, key); };
}

// "/browse": the browse page of one taxonomy term.
PageRoute browseTermPage(const RouteMatch &m)
{
    const QString tax = m.params.value(QStringLiteral("tax"), QStringLiteral("category"));
    const QString id = m.params.value(QStringLiteral("id"));
    QVariantMap grid;
    // With tax=genre and id=5 the grid gets {id: "5", tax: "genre"}; adding as=param turns the
    // taxonomy into the parameter's own name, {genre: "5"}.
    if (m.params.value(QStringLiteral("as")) == QLatin1String("param"))
        grid.insert(tax, id);
    else
        grid = {{QStringLiteral("id"), id}, {QStringLiteral("tax"), tax}};
    return browsePage(m.params.value(QStringLiteral("title")), grid, false,
                      QStringLiteral("browse:") + tax + QLatin1Char(':') + id);
}

// "/search": the recent searches while the query holds nothing, else the
// browse page of the search, keyed by its normalised location so that two
// locations meaning the same search share one page.
PageRoute searchPage(const RouteMatch &m)
{
    const SearchQuery query = SearchQuery::fromParams(m.params);
    // Another page than the row names is fine here, because buildPage() looks the file up by the
    // route's page. It has to live in the row's module, though.
    if (!query.hasQuery())
        return {QStringLiteral("SearchHistoryPage"), {}, {}};
    QVariantMap params;
    for (const auto &[key, value] : query.toParams())
        params.insert(key, value);
    // A query can hold something other than the text `s`; it then gets the advanced search title.
    const QString title = query.s.isEmpty() ? QStringLiteral("جستجوی پیشرفته") : QStringLiteral("جستجو: ") + query.s;
    return browsePage(title, params, false, QStringLiteral("search:") + query.toLocation());
}

// Only the exact value "1" sets a flag; a missing parameter, "0" or "true" all read as false.
bool flag(const RouteMatch &m, const char *name)
{
    return m.params.value(QLatin1String(name)) == QLatin1String("1");
}

// Order matters twice. The home page must come first, since homeRow() takes the front row. A
// pattern with an id must come before the bare one of the same key, because the bare one accepts
// any id: with "/tickets" first, "/tickets/7" would never reach the ticket page.
const QList<RouteRow> rows = {
    {QStringLiteral("/"), QStringLiteral("HomePage"), pagemodules::home, QStringLiteral("خانه"), {}},
    {QStringLiteral("/movies"), browsePageName, pagemodules::browse, QStringLiteral("فیلم"),
     catalogue(QStringLiteral("فیلم‌ها"), QStringLiteral("27"), QStringLiteral("movies"))},
    {QStringLiteral("/series"), browsePageName, pagemodules::browse, QStringLiteral("سریال"),
     catalogue(QStringLiteral("سریال‌ها"), QStringLiteral("28"), QStringLiteral("series"))},
    {QStringLiteral("/browse"), browsePageName, pagemodules::browse, QStringLiteral("مرور"), browseTermPage},
    {QStringLiteral("/search"), browsePageName, pagemodules::browse, QStringLiteral("جستجو"), searchPage},
    {QStringLiteral("/categories"),
     QStringLiteral("CategoriesPage"),
     pagemodules::browse,
     QStringLiteral("دسته‌بندی"),
     {}},
    {QStringLiteral("/collections"),
     QStringLiteral("CollectionsPage"),
     pagemodules::browse,
     QStringLiteral("کالکشن‌ها"),
     {}},
    {QStringLiteral("/watchlist"),
     QStringLiteral("WatchlistPage"),
     pagemodules::browse,
     QStringLiteral("ذخیره‌ها"),
     {}},
    {QStringLiteral("/title/{number}"), QStringLiteral("TitlePage"), pagemodules::title, QStringLiteral("جزئیات"),
     [](const RouteMatch &m) {
         // The number can be dereferenced because matches() lets a "/{number}" row through only
         // when there is one. "/title/42?resume=1" gives postId 42, resume true and the key
         // "title:42"; `resume` stays out of the key.
         return PageRoute{QStringLiteral("TitlePage"),
                          {{QStringLiteral("postId"), *m.number}, {QStringLiteral("resume"), flag(m, "resume")}},
                          QStringLiteral("title:") + QString::number(*m.number)};
     }},
    {QStringLiteral("/auth"), QStringLiteral("AuthPage"), pagemodules::auth, QStringLiteral("ورود"), {}},
    {QStringLiteral("/profile"), QStringLiteral("ProfilePage"), pagemodules::account, QStringLiteral("داشبورد"), {}},
    {QStringLiteral("/vip"), QStringLiteral("VipPage"), pagemodules::account, QStringLiteral("اشتراک ویژه"), {}},
    {QStringLiteral("/notifications"),
     QStringLiteral("NotificationsPage"),
     pagemodules::account,
     QStringLiteral("اعلان‌ها"),
     {}},
    {QStringLiteral("/tickets/{id}"), QStringLiteral("TicketPage"), pagemodules::account,
     QStringLiteral("تیکت‌ها"),
     [](const RouteMatch &m) {
         // The id is passed on as text, so it need not be a number; "/{id}" only guarantees that
         // it is present.
         return PageRoute{
             QStringLiteral("TicketPage"), {{QStringLiteral("id"), *m.id}}, QStringLiteral("ticket:") + *m.id};
     }},
    {QStringLiteral("/tickets"), QStringLiteral("TicketsPage"), pagemodules::account, QStringLiteral("تیکت‌ها"),
     [](const RouteMatch &m) {
         return PageRoute{QStringLiteral("TicketsPage"), {{QStringLiteral("create"), flag(m, "create")}}, {}};
     }},
    {QStringLiteral("/requests"), QStringLiteral("RequestsPage"), pagemodules::account,
     QStringLiteral("درخواست‌ها"),
     [](const RouteMatch &m) {
         return PageRoute{QStringLiteral("RequestsPage"), {{QStringLiteral("create"), flag(m, "create")}}, {}};
     }},
    {QStringLiteral("/settings"), QStringLiteral("SettingsPage"), pagemodules::account, QStringLiteral("تنظیمات"), {}},
    {QStringLiteral("/reels"), QStringLiteral("ReelsPage"), pagemodules::reels, QStringLiteral("ریلز"), {}},
    {QStringLiteral("/downloads"),
     QStringLiteral("DownloadsPage"),
     pagemodules::downloads,
     QStringLiteral("دانلودها"),
     {}},
    {QStringLiteral("/lists/{number}"), QStringLiteral("UserListPage"), pagemodules::lists,
     QStringLiteral("لیست‌های عمومی"),
     [](const RouteMatch &m) {
         // "/lists/12" gives listId 12 and the key "list:12", while "/lists/abc" fails this row
         // and lands on the "/lists" row below.
         return PageRoute{QStringLiteral("UserListPage"),
                          {{QStringLiteral("listId"), *m.number}},
                          QStringLiteral("list:") + QString::number(*m.number)};
     }},
    {QStringLiteral("/lists"),
     QStringLiteral("ListsPage"),
     pagemodules::lists,
     QStringLiteral("لیست‌های عمومی"),
     {}},
};

// The location key of a pattern and what it asks of the id.
struct Pattern
{
    QString key;
    enum class Id { Any, Present, Number } id = Id::Any;
};

Pattern patternOf(const QString &pattern)
{
    // The cut lengths are those of the suffixes: "/{number}" has 9 characters and "/{id}" has 5,
    // so "/title/{number}" leaves "/title". A changed suffix needs its count changed too.
    if (pattern.endsWith(QLatin1String("/{number}")))
        return {pattern.chopped(9), Pattern::Id::Number};
    if (pattern.endsWith(QLatin1String("/{id}")))
        return {pattern.chopped(5), Pattern::Id::Present};
    return {pattern, Pattern::Id::Any};
}

bool matches(const RouteRow &row, const RouteMatch &m)
{
    const Pattern p = patternOf(row.pattern);
    if (p.key != m.key)
        return false;
    switch (p.id) {
    case Pattern::Id::Any: return true;
    case Pattern::Id::Present: return m.id.has_value();
    case Pattern::Id::Number: return m.number.has_value();
    }
    // Not reached for the three enumerators, which all return above.
    return false;
}

RouteMatch matchOf(const QUrl &location)
{
    RouteMatch m;
    m.location = location;
    m.key = locationKey(location);
    m.id = locationId(location);
    // Set only from an existing id, so a match with a number also has an id.
    m.number = m.id ? parseWholeNumber(*m.id) : std::nullopt;
    m.params = locationParams(location);
    return m;
}

const RouteRow &homeRow()
{
    return rows.front();
}

struct Resolved
{
    PageRoute route;
    const RouteRow *row = nullptr; // null for the placeholder page
};

Resolved resolve(const QUrl &location)
{
    const RouteMatch m = matchOf(location);
    for (const RouteRow &row : rows) {
        if (!matches(row, m))
            continue;
        // A row without a builder yields its page with no arguments and an empty key.
        PageRoute route = row.build ? row.build(m) : PageRoute{row.page, {}, {}};
        // The pointer stays valid after the return, as the constant list is neither changed nor
        // copied.
        return {std::move(route), &row};
    }
    // A known key whose id did not fit ("/title/abc"): the placeholder page.
    const QString title = placeholderTitle(m.key);
    // Null is the sign of an unknown key: placeholderTitle() returns a null string when no row has
    // it. "/title/abc" has the known key "/title" and stops here, while a key found in no row goes
    // on to the home page.
    if (!title.isNull())
        return {{QString::fromLatin1(placeholderPageName),
                 {{QStringLiteral("title"), title}, {QStringLiteral("location"), location.toString()}},
                 {}},
                nullptr};
    return {{homeRow().page, {}, {}}, &homeRow()};
}

QVariantMap placeholderProperties(const QString &title, const QUrl &location)
{
    return {{QStringLiteral("title"), title}, {QStringLiteral("location"), location.toString()}};
}

} // namespace

const QList<RouteRow> &routeTable()
{
    return rows;
}

QString placeholderTitle(const QString &key)
{
    // Compares keys with the id suffix removed, so "/title" finds the "/title/{number}" row. Where
    // two rows share a key, the first one's title wins.
    for (const RouteRow &row : rows) {
        if (patternOf(row.pattern).key == key)
            return row.title;
    }
    return {};
}

PageRoute routeFor(const QUrl &location)
{
    return resolve(location).route;
}

RouteTable::RouteTable(QObject *parent) : QObject(parent) { }

RouteTable *RouteTable::create(QQmlEngine *, QJSEngine *)
{
    // One object serves every engine that asks. C++ ownership keeps an engine from deleting it,
    // which would leave the static pointer dangling for the next one.
    static RouteTable *table = new RouteTable;
    QJSEngine::setObjectOwnership(table, QJSEngine::CppOwnership);
    return table;
}

QUrl RouteTable::pageSource(const QString &module, const QString &page)
{
    // qt_add_qml_module places a module's files under its URI's path.
    const QString path = QLatin1Char('/') + QString(module).replace(QLatin1Char('.'), QLatin1Char('/'))
        + QLatin1Char('/') + page + QStringLiteral(".qml");
    // "Velmora.Pages.Title" and "TitlePage" give "/Velmora/Pages/Title/TitlePage.qml". QFile finds
    // resources under ":", whereas the returned URL needs the "qrc:" scheme.
    if (!QFile::exists(QLatin1Char(':') + path))
        return {};
    return QUrl(QStringLiteral("qrc:") + path);
}

QVariantMap RouteTable::buildPage(const QUrl &location) const
{
    const Resolved resolved = resolve(location);
    const PageRoute &route = resolved.route;
    const QUrl placeholder(QStringLiteral("qrc:/Velmora/Pages/PlaceholderPage.qml"));
    QUrl source = placeholder;
    QVariantMap properties = route.args;
    // Without a row the route already is the placeholder, with its title and location as
    // arguments, so the defaults above hold.
    if (resolved.row) {
        source = pageSource(resolved.row->module, route.page);
        if (source.isEmpty()) {
            // Not built yet: the placeholder page with the title of its row.
            source = placeholder;
            // Replaces the arguments meant for the real page. `page`, `args` and `key` in the
            // result still describe the route that was asked for.
            properties = placeholderProperties(resolved.row->title, location);
        }
    }
    return {
        {QStringLiteral("page"), route.page},       {QStringLiteral("args"), route.args},
        {QStringLiteral("key"), route.key},         {QStringLiteral("source"), source},
        {QStringLiteral("properties"), properties},
    };
}

} // namespace velmora
