#include "pages/routetable.h"

#include "ui/location.h"

#include <QHash>
#include <QJSEngine>

namespace velmora {

namespace {

const QHash<QString, QString> &titles()
{
    static const QHash<QString, QString> map{
        {QStringLiteral("/"), QStringLiteral("خانه")},
        {QStringLiteral("/movies"), QStringLiteral("فیلم")},
        {QStringLiteral("/series"), QStringLiteral("سریال")},
        {QStringLiteral("/browse"), QStringLiteral("مرور")},
        {QStringLiteral("/title"), QStringLiteral("جزئیات")},
        {QStringLiteral("/search"), QStringLiteral("جستجو")},
        {QStringLiteral("/categories"), QStringLiteral("دستهبندی")},
        {QStringLiteral("/collections"), QStringLiteral("کالکشنها")},
        {QStringLiteral("/auth"), QStringLiteral("ورود")},
        {QStringLiteral("/profile"), QStringLiteral("داشبورد")},
        {QStringLiteral("/vip"), QStringLiteral("اشتراک ویژه")},
        {QStringLiteral("/watchlist"), QStringLiteral("ذخیرهها")},
        {QStringLiteral("/notifications"), QStringLiteral("اعلانها")},
        {QStringLiteral("/tickets"), QStringLiteral("تیکتها")},
        {QStringLiteral("/requests"), QStringLiteral("درخواستها")},
        {QStringLiteral("/downloads"), QStringLiteral("دانلودها")},
        {QStringLiteral("/lists"), QStringLiteral("لیستهای عمومی")},
        {QStringLiteral("/reels"), QStringLiteral("ریلز")},
        {QStringLiteral("/settings"), QStringLiteral("تنظیمات")},
    };
    return map;
}

PageRoute browsePage(const QString &title, const QString &cat, const QString &key)
{
    return {QStringLiteral("BrowsePage"),
            {{QStringLiteral("title"), title},
             {QStringLiteral("params"), QVariantMap{{QStringLiteral("cat"), cat}}},
             {QStringLiteral("showFilters"), true}},
            key};
}

// The browse page of one taxonomy term.
PageRoute browseTermPage(const QMap<QString, QString> &params)
{
    const QString tax = params.value(QStringLiteral("tax"), QStringLiteral("category"));
    const QString id = params.value(QStringLiteral("id"));
    QVariantMap grid;
    if (params.value(QStringLiteral("as")) == QLatin1String("param"))
        grid.insert(tax, id);
    else
        grid = {{QStringLiteral("id"), id}, {QStringLiteral("tax"), tax}};
    return {QStringLiteral("BrowsePage"),
            {{QStringLiteral("title"), params.value(QStringLiteral("title"))},
             {QStringLiteral("params"), grid},
             {QStringLiteral("showFilters"), false}},
            QStringLiteral("browse:") + tax + QLatin1Char(':') + id};
}

QVariantMap toVariant(const QMap<QString, QString> &params)
{
    QVariantMap map;
    for (auto it = params.begin(); it != params.end(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

PageRoute plain(const char *page)
{
    return {QString::fromLatin1(page), {}, {}};
}

} // namespace

QString placeholderTitle(const QString &key)
{
    return titles().value(key);
}

PageRoute routeFor(const QUrl &location)
{
    const QString key = locationKey(location);
    const std::optional<QString> id = locationId(location);
    const QMap<QString, QString> params = locationParams(location);
    const auto number = [&]() -> std::optional<qint64> {
        return id ? parseWholeNumber(*id) : std::nullopt;
    };

    if (key == QLatin1String("/"))
        return plain("HomePage");
    if (key == QLatin1String("/movies"))
        return browsePage(QStringLiteral("فیلم ها"), QStringLiteral("27"), QStringLiteral("movies"));
    if (key == QLatin1String("/series"))
        return browsePage(QStringLiteral("سریال ها"), QStringLiteral("28"), QStringLiteral("series"));
    if (key == QLatin1String("/browse"))
        return browseTermPage(params);
    if (key == QLatin1String("/search"))
        // The search page reads its filters from these parameters.
        return {QStringLiteral("SearchPage"), {{QStringLiteral("params"), toVariant(params)}}, {}};
    if (key == QLatin1String("/categories"))
        return plain("CategoriesPage");
    if (key == QLatin1String("/collections"))
        return plain("CollectionsPage");
    if (key == QLatin1String("/watchlist"))
        return plain("WatchlistPage");
    if (key == QLatin1String("/title")) {
        if (const auto postId = number()) {
            return {QStringLiteral("TitlePage"),
                    {{QStringLiteral("postId"), *postId},
                     {QStringLiteral("resume"), params.value(QStringLiteral("resume")) == QLatin1String("1")}},
                    QStringLiteral("title:") + QString::number(*postId)};
        }
    }
    if (key == QLatin1String("/auth"))
        return plain("AuthPage");
    if (key == QLatin1String("/profile"))
        return plain("ProfilePage");
    if (key == QLatin1String("/vip"))
        return plain("VipPage");
    if (key == QLatin1String("/notifications"))
        return plain("NotificationsPage");
    if (key == QLatin1String("/tickets")) {
        if (id)
            return {QStringLiteral("TicketPage"), {{QStringLiteral("id"), *id}}, QStringLiteral("ticket:") + *id};
        return {QStringLiteral("TicketsPage"),
                {{QStringLiteral("create"), params.value(QStringLiteral("create")) == QLatin1String("1")}},
                {}};
    }
    if (key == QLatin1String("/requests"))
        return {QStringLiteral("RequestsPage"),
                {{QStringLiteral("create"), params.value(QStringLiteral("create")) == QLatin1String("1")}},
                {}};
    if (key == QLatin1String("/settings"))
        return plain("SettingsPage");
    if (key == QLatin1String("/reels"))
        return plain("ReelsPage");
    if (key == QLatin1String("/downloads"))
        return plain("DownloadsPage");
    if (key == QLatin1String("/lists")) {
        if (const auto listId = number())
            return {QStringLiteral("ListViewPage"),
                    {{QStringLiteral("listId"), *listId}},
                    QStringLiteral("list:") + QString::number(*listId)};
        return plain("ListsPage");
    }

    const QString title = placeholderTitle(key);
    if (!title.isNull())
        return {QString::fromLatin1(placeholderPageName),
                {{QStringLiteral("title"), title}, {QStringLiteral("location"), location.toString()}},
                {}};
    return plain("HomePage");
}

RouteTable::RouteTable(QObject *parent)
    : QObject(parent)
{
}

RouteTable *RouteTable::create(QQmlEngine *, QJSEngine *)
{
    static RouteTable *table = new RouteTable;
    QJSEngine::setObjectOwnership(table, QJSEngine::CppOwnership);
    return table;
}

QUrl RouteTable::pageSource(const QString &page)
{
    // Pages join the table here as they are built.
    static const QHash<QString, QUrl> sources{
        {QString::fromLatin1(placeholderPageName), QUrl(QStringLiteral("qrc:/Velmora/Pages/PlaceholderPage.qml"))},
    };
    return sources.value(page);
}

QVariantMap RouteTable::buildPage(const QUrl &location) const
{
    const PageRoute route = routeFor(location);
    QUrl source = pageSource(route.page);
    QVariantMap properties = route.args;
    if (source.isEmpty()) {
        // Not built yet: the placeholder page with the title of its key.
        source = pageSource(QString::fromLatin1(placeholderPageName));
        const QString titleKey = route.page == QLatin1String("HomePage") ? QStringLiteral("/") : locationKey(location);
        properties = {
            {QStringLiteral("title"), placeholderTitle(titleKey)},
            {QStringLiteral("location"), location.toString()},
        };
    }
    return {
        {QStringLiteral("page"), route.page},
        {QStringLiteral("args"), route.args},
        {QStringLiteral("key"), route.key},
        {QStringLiteral("source"), source},
        {QStringLiteral("properties"), properties},
    };
}

} // namespace velmora
