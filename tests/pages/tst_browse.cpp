/*
 * Checks how browse filters and route parameters become a request URL, and how category and
 * collections answers are read. The table-driven tests come in pairs: a _data slot declares typed
 * columns and rows, and the slot of the same name fetches them by column name, so names and types
 * must agree on both sides. Nearly all tests call plain functions on values held in memory. The
 * collections test alone starts a FakeService and sends a real request to it, with the same
 * signing key given to both ends.
 */
#include "pages/browse/browse.h"

#include "core/base/tasks.h"
#include "core/json/coercion.h"
#include "core/net/request.h"

#include "support/fakeservice.h"
#include "support/testutil.h"

#include <QTest>

using namespace velmora;
using velmora::testing::FakeRequest;
using velmora::testing::FakeResponse;
using velmora::testing::FakeService;

// Makes Filters known to the meta-type system, through which the filters column of
// requestParams_data is stored and fetched.
Q_DECLARE_METATYPE(velmora::Filters)

class TestBrowse : public QObject
{
    Q_OBJECT

private slots:
    void filtersToParams();
    void requestParams_data();
    void requestParams();
    void choiceTables();
    void categories();
    void categoryTitle_data();
    void categoryTitle();
    void collectionsPages_data();
    void collectionsPages();
};

// The bodies hold JSON fixtures in raw strings, which moc cannot read.
#ifndef Q_MOC_RUN
void TestBrowse::filtersToParams()
{
    Filters f;
    QVERIFY(f.isEmpty());
    QVERIFY(f.toParams().isEmpty());
    // The result of with is assigned back, and its return value lets the calls chain.
    f = f.with(Filters::ImdbRate, 3).with(Filters::Sort, 2).with(Filters::Genre, 41);
    QVERIFY(!f.isEmpty());
    // The expected list does not follow the order of the with calls, which was imdbRate, sort,
    // genre.
    const QueryItems expected{{"sort", "2"}, {"genre", "41"}, {"imdbRate", "3"}};
    QCOMPARE(f.toParams(), expected);
    QCOMPARE(f.value(Filters::Genre), 41);
    // Setting a value back to 0 drops its key.
    QCOMPARE(f.with(Filters::Genre, 0).toParams(), (QueryItems{{"sort", "2"}, {"imdbRate", "3"}}));
}

void TestBrowse::requestParams_data()
{
    QTest::addColumn<QString>("routeUrl");
    QTest::addColumn<QueryItems>("routeParams");
    QTest::addColumn<Filters>("filters");
    QTest::addColumn<QString>("url");

    const QString base = QStringLiteral("https://s.example/posts");
    QTest::newRow("no filters: page size and the route's parameters")
        << base << QueryItems{{"cat", "27"}} << Filters{} << base + "?per_page=30&cat=27";
    // An unset filter adds nothing, not even sort=0, so the route's sort=9 survives.
    QTest::newRow("route parameter named like an unset filter")
        << base << QueryItems{{"sort", "9"}} << Filters{} << base + "?per_page=30&sort=9";
    // The filter's value takes the place of the route's, so the URL holds one sort key and not
    // two.
    QTest::newRow("a set filter wins over the route parameter")
        << base << QueryItems{{"sort", "9"}} << Filters{}.with(Filters::Sort, 1) << base + "?per_page=30&sort=1";
    // The 30 is only a default. The route's 12 replaces it where it stands, ahead of cat.
    QTest::newRow("route page size replaces 30")
        << base << QueryItems{{"per_page", "12"}, {"cat", "28"}} << Filters{} << base + "?per_page=12&cat=28";
    // Three layers meet here. The address brings lang=fa and cat=1, the route turns cat into 27
    // without moving it, then per_page=30 and the filter's subOrDub=2 are appended.
    QTest::newRow("address keys stay unless set")
        << base + "?lang=fa&cat=1" << QueryItems{{"cat", "27"}} << Filters{}.with(Filters::SubOrDub, 2)
        << base + "?lang=fa&cat=27&per_page=30&subOrDub=2";
    // An empty address still yields a query string, and the blank in "a b" is written as a plus
    // sign.
    QTest::newRow("missing route: the query alone")
        << QString() << QueryItems{{"s", "a b"}} << Filters{} << "?per_page=30&s=a+b";
}

void TestBrowse::requestParams()
{
    QFETCH(QString, routeUrl);
    QFETCH(QueryItems, routeParams);
    QFETCH(Filters, filters);
    QFETCH(QString, url);
    // Compares the whole string, so key order and encoding are part of what is checked.
    QCOMPARE(browseRequestUrl(routeUrl, routeParams, filters), url);
}

void TestBrowse::choiceTables()
{
    // Flattens each option to "label=value", so one list comparison covers the texts, the values
    // and their order.
    const auto labels = [](const QList<OptionItem> &items) {
        QStringList out;
        for (const OptionItem &i : items)
            out << i.label() + "=" + i.value().toString();
        return out;
    };
    // This table has an entry for 0, the value that drops a filter's key. The sort and rating
    // tables below start at 1.
    QCOMPARE(labels(subOrDubChoices()), (QStringList{"همه=0", "دوبله فارسی=1", "زیرنویس=2"}));
    QCOMPARE(labels(sortChoices()),
             (QStringList{"جدید‌ترین=1", "قدیمی‌ترین=2", "بالاترین امتیاز IMDb=3", "بیشترین رای=4",
                          "امتیاز کاربران=5"}));
    QCOMPARE(labels(imdbRateChoices()), (QStringList{"بالای 9=1", "بالای 8=2", "بالای 7=3", "بالای 6=4", "بالای 5=5"}));
    const std::vector<Term> terms{{12, "درام"}, {3, "کمدی"}};
    // Terms keep the order they came in: id 12 stays ahead of id 3.
    QCOMPARE(labels(termOptions(terms)), (QStringList{"درام=12", "کمدی=3"}));
}

void TestBrowse::categories()
{
    // Only entries with a count above zero are kept. The text "120" is read as 120, while 0, -3, a
    // missing count and the entry that is no object drop out, leaving ids 5 and 9.
    const Json answer = Json::parse(R"([
        {"term_id": 5, "name": "دانلود فیلم", "count": "120", "taxonomy": "category"},
        {"term_id": 6, "name": "خالی", "count": 0},
        {"term_id": 7, "name": "منفی", "count": -3},
        {"term_id": 8, "name": "بی‌شمار"},
        {"term_id": 9, "name": "انیمه", "count": 4},
        "not an object"
    ])");
    const std::vector<Category> list = readCategories(answer);
    QCOMPARE(list.size(), size_t(2));
    QCOMPARE(list[0].id, 5);
    QCOMPARE(list[0].count, 120);
    QCOMPARE(list[1].id, 9);
    // Entry 9 names no taxonomy, so "category" is the value filled in by default.
    QCOMPARE(list[1].taxonomy, QStringLiteral("category"));
    // An object of objects reads in key order.
    const Json keyed = Json::parse(R"({"b": {"term_id": 2, "count": 1}, "a": {"term_id": 1, "count": 1}})");
    // "b" stands first in the text and its id 2 is expected first, so the order is that of the
    // text and not of the alphabet.
    const std::vector<Category> byKey = readCategories(keyed);
    QCOMPARE(byKey.size(), size_t(2));
    QCOMPARE(byKey[0].id, 2);
}

void TestBrowse::categoryTitle_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::newRow("prefix and blank") << "دانلود فیلم"
                                      << "فیلم";
    // The no-break space, the tab and the plain space are all removed together with the prefix.
    QTest::newRow("several blanks of other kinds") << QString::fromUtf8("دانلود\u00a0\t سریال") << "سریال";
    // Without a blank after it the prefix is just the start of a longer word, so the name stays
    // whole.
    QTest::newRow("no blank after it") << "دانلودها"
                                       << "دانلودها";
    QTest::newRow("only inside") << "فیلم دانلود شده"
                                 << "فیلم دانلود شده";
    QTest::newRow("zero-width non-joiner is no blank")
        << QString::fromUtf8("دانلود\u200cها") << QString::fromUtf8("دانلود\u200cها");
}

void TestBrowse::categoryTitle()
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    // The qualifier is needed: inside the class the slot of the same name hides the free function.
    QCOMPARE(velmora::categoryTitle(name), title);
}

void TestBrowse::collectionsPages_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("items");
    QTest::addColumn<bool>("hasMore");
    QTest::addColumn<qint64>("total"); // -1: absent

    QTest::newRow("one page in all") << QByteArray(
        R"({"collections":[{"term_id":1},{"term_id":2}],"total_pages":1,"total":2})")
                                     << 1 << 2 << false << qint64(2);
    QTest::newRow("no page count") << QByteArray(R"({"collections":[{"term_id":1}]})") << 1 << 1 << false << qint64(-1);
    // Page 2 of "3" leaves one more. Numbers sent as text are accepted, and an object of
    // collections counts like a list, here with one item.
    QTest::newRow("more to come") << QByteArray(R"({"collections":{"x":{"term_id":1}},"total_pages":"3","total":"70"})")
                                  << 2 << 1 << true << qint64(70);
    // Page 3 of 3 is the end, whatever the number of items.
    QTest::newRow("last page") << QByteArray(R"({"collections":[],"total_pages":3})") << 3 << 0 << false << qint64(-1);
}

void TestBrowse::collectionsPages()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, page);
    QFETCH(int, items);
    QFETCH(bool, hasMore);
    QFETCH(qint64, total);

    FakeService service;
    QVERIFY(service.listen());
    setSigningKey(velmora::testing::testKey);
    service.setSigningKey(velmora::testing::testKey);
    service.routeJson(QStringLiteral("/collections"), Json::parse(answer.toStdString()));
    auto task = fetchCollectionsPage(service.url(QStringLiteral("/collections")), page);
    const PageResult result = velmora::waitFor(std::move(task));
    QCOMPARE(int(result.items.size()), items);
    QCOMPARE(result.hasMore, hasMore);
    QCOMPARE(result.total.value_or(-1), total);
    // The body is compared as text, which fixes the order of its keys and the page size of 30.
    QCOMPARE(QString::fromUtf8(service.lastRequest(QStringLiteral("/collections"))->body),
             QStringLiteral("{\"page\":%1,\"per_page\":30}").arg(page));
    QVERIFY2(service.problems().isEmpty(), qPrintable(service.problems().join('\n')));
}
#endif

// Runs the tests without a GUI application. The moc output is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestBrowse)
#include "tst_browse.moc"
