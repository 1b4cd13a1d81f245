/*
 * Checks the way from a location text to the page it opens. parseLocation reads the text into a
 * QUrl, routeFor picks the page name, its arguments and its key from that, and
 * RouteTable::buildPage adds the QML source and the properties. A function ending in _data fills a
 * table, and the test of the same name runs once for each of its rows. The other tests look at
 * built pages and at the rows of routeTable() themselves.
 */
#include "pages/routetable.h"
#include "ui/location.h"

#include <QSet>
#include <QTest>

using namespace velmora;

class TestRouteTable : public QObject
{
    Q_OBJECT

private slots:
    void routes_data();
    void routes();
    void wholeNumbers_data();
    void wholeNumbers();
    void placeholderProperties();
    void builtPagesComeFromTheirModule();
    void everyRowIsWellFormed();
};

// Lets a QVariant hold a PageRoute, which QTest::addColumn and QFETCH need. It has to stand
// outside a namespace and before the first such use.
Q_DECLARE_METATYPE(PageRoute)

namespace {

// The pair type is spelled out so that nested braces convert: texts become QVariants, and a
// map(...) inside another becomes a map value. A key given twice keeps its last value, since
// insert replaces.
QVariantMap map(std::initializer_list<std::pair<QString, QVariant>> items)
{
    QVariantMap m;
    for (const auto &[k, v] : items)
        m.insert(k, v);
    return m;
}

} // namespace

void TestRouteTable::routes_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<PageRoute>("route");
    const auto page = [](const char *name, QVariantMap args = {}, QString key = {}) {
        return PageRoute{QString::fromLatin1(name), args, key};
    };
    const QString details = QStringLiteral("جزئیات");

    QTest::newRow("root") << "/" << page("HomePage");
    QTest::newRow("empty") << "" << page("HomePage");
    QTest::newRow("unknown key") << "/nowhere" << page("HomePage");
    // Movies and series are the same page with a different fixed cat, and their keys are what
    // tells the two apart.
    QTest::newRow("movies")
        << "/movies"
        << page("BrowsePage",
                map({{"title", "فیلم‌ها"}, {"params", map({{"cat", "27"}})}, {"showFilters", true}}), "movies");
    QTest::newRow("series")
        << "/series"
        << page("BrowsePage",
                map({{"title", "سریال‌ها"}, {"params", map({{"cat", "28"}})}, {"showFilters", true}}),
                "series");
    // The title arrives percent-decoded and goes to the page, but the key is made of tax and id
    // alone: genre and 12 give browse:genre:12.
    QTest::newRow("browse term")
        << "/browse?tax=genre&id=12&title=%D8%AF%D8%B1%D8%A7%D9%85"
        << page("BrowsePage",
                map({{"title", "درام"}, {"params", map({{"id", "12"}, {"tax", "genre"}})}, {"showFilters", false}}),
                "browse:genre:12");
    // With as=param the id becomes the value of a parameter named after the taxonomy. No tax is
    // given, so category is assumed and the params are category=5 instead of an id and tax pair.
    QTest::newRow("browse as param")
        << "/browse?id=5&as=param"
        << page("BrowsePage", map({{"title", ""}, {"params", map({{"category", "5"}})}, {"showFilters", false}}),
                "browse:category:5");
    QTest::newRow("browse without anything")
        << "/browse"
        << page("BrowsePage",
                map({{"title", ""}, {"params", map({{"id", ""}, {"tax", "category"}})}, {"showFilters", false}}),
                "browse:category:");
    const auto search = [](const char *title, QVariantMap params, const char *key) {
        return PageRoute{"BrowsePage", map({{"title", title}, {"params", params}, {"showFilters", false}}),
                         QString::fromUtf8(key)};
    };
    // A plus sign reads as a blank, so the page gets "a b", and the key writes the blank as a plus
    // again.
    QTest::newRow("search") << "/search?s=a+b&sort=1"
                            << search("جستجو: a b", map({{"s", "a b"}, {"sort", "1"}}), "search:/search?s=a+b&sort=1");
    // The text decodes to "a b" with a blank on both sides and is trimmed, and s is put before
    // sort. The key thus equals that of the row above, so both spellings mean one search.
    QTest::newRow("search keyed by its normal form")
        << "/search?sort=1&s=+a+b+"
        << search("جستجو: a b", map({{"s", "a b"}, {"sort", "1"}}), "search:/search?s=a+b&sort=1");
    QTest::newRow("search text under q") << "/search?q=درام"
                                         << search("جستجو: درام", map({{"s", "درام"}}),
                                                   "search:/search?s=%D8%AF%D8%B1%D8%A7%D9%85");
    // Filters alone are enough for results, under another title. The page number reaches neither
    // params nor key, sort is put before genre, and the comma is written as %2C.
    QTest::newRow("search filters without text")
        << "/search?genre=3,5&sort=2&page=4"
        << search("جستجوی پیشرفته", map({{"sort", "2"}, {"genre", "3,5"}}), "search:/search?sort=2&genre=3%2C5");
    QTest::newRow("search without a query") << "/search" << page("SearchHistoryPage");
    // Blanks trim to nothing and sort=0 does not count as a filter, so nothing is left to search
    // for.
    QTest::newRow("search of blanks") << "/search?s=+++&sort=0" << page("SearchHistoryPage");
    QTest::newRow("title resume") << "/title/42?resume=1"
                                  << page("TitlePage", map({{"postId", qint64(42)}, {"resume", true}}), "title:42");
    QTest::newRow("title resume=true") << "/title/42?resume=true"
                                       << page("TitlePage", map({{"postId", qint64(42)}, {"resume", false}}),
                                               "title:42");
    // The key is built from the number read, not from the text, and zeros in front do not mean
    // octal: 007 gives 7 and title:7.
    QTest::newRow("title leading zeros") << "/title/007"
                                         << page("TitlePage", map({{"postId", qint64(7)}, {"resume", false}}),
                                                 "title:7");
    // 1F is 1 * 16 + 15 = 31, and the key holds the decimal form.
    QTest::newRow("title hex") << "/title/0x1F"
                               << page("TitlePage", map({{"postId", qint64(31)}, {"resume", false}}), "title:31");
    QTest::newRow("title more segments") << "/title/5/extra"
                                         << page("TitlePage", map({{"postId", qint64(5)}, {"resume", false}}),
                                                 "title:5");
    // Without a readable number the placeholder takes over. It gets the location as it came, and
    // the route has no key.
    QTest::newRow("title not a number") << "/title/abc"
                                        << page("PlaceholderPage",
                                                map({{"title", details}, {"location", "/title/abc"}}));
    QTest::newRow("title without id") << "/title"
                                      << page("PlaceholderPage", map({{"title", details}, {"location", "/title"}}));
    QTest::newRow("categories") << "/categories" << page("CategoriesPage");
    QTest::newRow("collections") << "/collections" << page("CollectionsPage");
    QTest::newRow("watchlist") << "/watchlist" << page("WatchlistPage");
    QTest::newRow("auth") << "/auth" << page("AuthPage");
    QTest::newRow("profile") << "/profile" << page("ProfilePage");
    QTest::newRow("vip") << "/vip" << page("VipPage");
    QTest::newRow("notifications") << "/notifications" << page("NotificationsPage");
    QTest::newRow("ticket") << "/tickets/abc" << page("TicketPage", map({{"id", "abc"}}), "ticket:abc");
    QTest::newRow("tickets") << "/tickets" << page("TicketsPage", map({{"create", false}}));
    QTest::newRow("tickets create") << "/tickets?create=1" << page("TicketsPage", map({{"create", true}}));
    QTest::newRow("requests create") << "/requests?create=1" << page("RequestsPage", map({{"create", true}}));
    QTest::newRow("requests") << "/requests?create=yes" << page("RequestsPage", map({{"create", false}}));
    QTest::newRow("settings") << "/settings" << page("SettingsPage");
    QTest::newRow("reels") << "/reels" << page("ReelsPage");
    QTest::newRow("downloads") << "/downloads" << page("DownloadsPage");
    QTest::newRow("list") << "/lists/12" << page("UserListPage", map({{"listId", qint64(12)}}), "list:12");
    // An unreadable list id falls back to ListsPage, not to the placeholder as an unreadable title
    // id does.
    QTest::newRow("list not a number") << "/lists/abc" << page("ListsPage");
    QTest::newRow("lists") << "/lists" << page("ListsPage");
}

// QVERIFY ends the test when the text cannot be parsed, so an empty optional is not dereferenced.
// The page name is compared first because a failed QCOMPARE returns, and a wrong page explains
// wrong arguments.
void TestRouteTable::routes()
{
    QFETCH(QString, location);
    QFETCH(PageRoute, route);
    const std::optional<QUrl> uri = parseLocation(location);
    QVERIFY(uri);
    const PageRoute actual = routeFor(*uri);
    QCOMPARE(actual.page, route.page);
    QCOMPARE(actual.key, route.key);
    QCOMPARE(actual.args, route.args);
}

// An empty optional means the text is not a whole number. A sign, blanks around the digits and a
// 0x prefix are accepted; a fraction, a lone sign and a bare 0x are not.
void TestRouteTable::wholeNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<qint64>>("value");
    QTest::newRow("digits") << "42" << std::optional<qint64>(42);
    QTest::newRow("signs") << "-3" << std::optional<qint64>(-3);
    QTest::newRow("plus") << "+3" << std::optional<qint64>(3);
    QTest::newRow("blanks") << " 9 " << std::optional<qint64>(9);
    QTest::newRow("hex") << "0xff" << std::optional<qint64>(255);
    // Both bounds of qint64 are still read, and one past the upper bound gives no value instead of
    // wrapping to a negative number.
    QTest::newRow("largest") << "9223372036854775807" << std::optional<qint64>(std::numeric_limits<qint64>::max());
    QTest::newRow("smallest") << "-9223372036854775808" << std::optional<qint64>(std::numeric_limits<qint64>::min());
    QTest::newRow("too large") << "9223372036854775808" << std::optional<qint64>();
    QTest::newRow("empty") << "" << std::optional<qint64>();
    QTest::newRow("bare 0x") << "0x" << std::optional<qint64>();
    QTest::newRow("decimal point") << "1.5" << std::optional<qint64>();
    QTest::newRow("persian digits") << "۴۲" << std::optional<qint64>();
    QTest::newRow("sign alone") << "-" << std::optional<qint64>();
}

void TestRouteTable::wholeNumbers()
{
    QFETCH(QString, text);
    QFETCH(std::optional<qint64>, value);
    QCOMPARE(parseWholeNumber(text), value);
}

void TestRouteTable::placeholderProperties()
{
    // A location its row cannot build shows the placeholder with the row's title.
    RouteTable *table = RouteTable::create(nullptr, nullptr);
    QVariantMap built = table->buildPage(QUrl(QStringLiteral("/title/abc")));
    QCOMPARE(built.value("source").toUrl(), QUrl(QStringLiteral("qrc:/Velmora/Pages/PlaceholderPage.qml")));
    QCOMPARE(built.value("properties").toMap(), map({{"title", "جزئیات"}, {"location", "/title/abc"}}));

    // An unknown location is the home page, which is built.
    built = table->buildPage(QUrl(QStringLiteral("/nowhere")));
    QCOMPARE(built.value("source").toUrl(), QUrl(QStringLiteral("qrc:/Velmora/Pages/Home/HomePage.qml")));
    QCOMPARE(built.value("properties").toMap(), QVariantMap());

    // A row whose page names another page of its module builds that page.
    built = table->buildPage(QUrl(QStringLiteral("/search")));
    QCOMPARE(built.value("page").toString(), QStringLiteral("SearchHistoryPage"));
    QCOMPARE(built.value("source").toUrl(), QUrl(QStringLiteral("qrc:/Velmora/Pages/Browse/SearchHistoryPage.qml")));
    QCOMPARE(built.value("properties").toMap(), QVariantMap());
}

void TestRouteTable::builtPagesComeFromTheirModule()
{
    // The reels page is built: its file comes from the reels module.
    const QVariantMap built = RouteTable::create(nullptr, nullptr)->buildPage(QUrl(QStringLiteral("/reels?x=1")));
    // The query x=1 is not handed to the page, so its properties stay empty.
    QCOMPARE(built.value("source").toUrl(), QUrl(QStringLiteral("qrc:/Velmora/Pages/Reels/ReelsPage.qml")));
    QCOMPARE(built.value("properties").toMap(), QVariantMap());
    QCOMPARE(RouteTable::pageSource(pagemodules::reels, "ReelsPage"), built.value("source").toUrl());
    // pageSource answers only for a page the module holds: an unknown name, and a known name under
    // the wrong module, both give an empty URL.
    QVERIFY(RouteTable::pageSource(pagemodules::reels, "OtherPage").isEmpty());
    QVERIFY(RouteTable::pageSource(pagemodules::title, "ReelsPage").isEmpty());
    QCOMPARE(RouteTable::pageSource(pagemodules::lists, "UserListPage"),
             QUrl(QStringLiteral("qrc:/Velmora/Pages/Lists/UserListPage.qml")));
}

void TestRouteTable::everyRowIsWellFormed()
{
    QSet<QString> keys;
    for (const RouteRow &row : routeTable()) {
        QVERIFY2(row.pattern.startsWith('/'), qPrintable(row.pattern));
        QVERIFY2(row.page.endsWith("Page"), qPrintable(row.page));
        QVERIFY2(row.module.startsWith("Velmora."), qPrintable(row.module));
        QVERIFY2(!row.title.isEmpty(), qPrintable(row.pattern));
        // Fields 0 to 1 are the empty text before the first slash and the segment after it, so a
        // pattern /a/b gives /a. An empty result stands for the root.
        const QString key = row.pattern.section('/', 0, 1);
        // Rows of one location key share its title.
        QCOMPARE(placeholderTitle(key.isEmpty() ? "/" : key), row.title);
        keys.insert(key.isEmpty() ? "/" : key);
    }
    // The set counts rows with the same first segment once. A row with a new first segment changes
    // this number.
    QCOMPARE(keys.size(), 19);
}

QTEST_GUILESS_MAIN(TestRouteTable)
#include "tst_routetable.moc"
