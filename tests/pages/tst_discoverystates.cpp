/*
 * Drives the states behind the search-history, categories and collections pages without any view,
 * against a fake HTTP service on this machine. One Storage in a temporary directory serves the
 * whole run and is reached through the global storage pointer. Before each test init empties it,
 * starts a new service with a session link over that service's addresses, and clears the query
 * cache. A test then registers its answers, makes a state on the link and polls until the state
 * settles, since the answers come through the event loop. cleanup also fails a test whose service
 * noted problems.
 */
#include "pages/browse/browsepages.h"
#include "pages/browse/categoriesstate.h"
#include "pages/browse/collectionsstate.h"
#include "pages/browse/searchhistorystate.h"

#include "core/base/appinfo.h"
#include "core/base/tasks.h"
#include "core/net/request.h"
#include "core/query/pagerequests.h"
#include "core/query/querycache.h"
#include "core/query/watchhistory.h"
#include "core/store/storage.h"

#include "support/fakeservice.h"
#include "support/metatypes.h"
#include "support/pagetestutil.h"
#include "support/testutil.h"
#include "support/waits.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using velmora::testing::FakeRequest;
using velmora::testing::FakeResponse;
using velmora::testing::FakeService;

class TestDiscoveryStates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void historyChipsAndClearing();
    void categoriesTiles();
    void categoriesFailureAndMissingRoute();
    void collectionsPaging_data();
    void collectionsPaging();
    void collectionsAskAFailedPageAgainOnScroll();

private:
    // Members are destroyed from the last to the first, so the store closes before its directory
    // is deleted and the link goes before the service it points to.
    QTemporaryDir dir;
    std::unique_ptr<Storage> store;
    std::unique_ptr<FakeService> service;
    std::unique_ptr<SessionLink> link;
    // Route key to full address. init refills it for each test because the addresses start with
    // the url of that test's own service.
    QMap<QString, QString> routes;
};

void TestDiscoveryStates::initTestCase()
{
    // init gives the same key to each new service, so that both ends of a request work with one
    // key.
    setSigningKey(velmora::testing::testKey);
    store.reset(velmora::waitFor(Storage::open(dir.path())));
    // The global is a plain pointer; store keeps the ownership and has to outlive the tests that
    // go through it.
    storage = store.get();
}

void TestDiscoveryStates::init()
{
    // The store is opened once for all tests, so whatever an earlier test wrote has to go here.
    // The predicate accepts each key, which empties the store.
    storage->removeWhere([](const QString &) { return true; });
    service = std::make_unique<FakeService>();
    QVERIFY(service->listen());
    service->setSigningKey(velmora::testing::testKey);
    routes = {{"categories-list", service->url() + "/wp-json/velmora/v1/categories-list"},
              {"collections", service->url() + "/wp-json/velmora/v1/collections"}};
    link = velmora::testing::linkOver(routes, false);
    // The cache outlives the states. An answer left by an earlier test would be shown without a
    // request, as categoriesTiles demonstrates, and would upset the request counts.
    QueryCache::clear();
}

void TestDiscoveryStates::cleanup()
{
    // Asked before the service is destroyed below. A problem noted there fails the test even when
    // its own checks passed.
    QVERIFY2(service->problems().isEmpty(), qPrintable(service->problems().join('\n')));
    link.reset();
    service.reset();
}

void TestDiscoveryStates::historyChipsAndClearing()
{
    // Added oldest first; the history lists the newest first, so the page reads three, two, one.
    for (const char *text : {"one", "two", "three"})
        SearchHistory::add(QString::fromUtf8(text));
    SearchHistoryState page;
    QCOMPARE(page.items(), (QStringList{"three", "two", "one"}));

    // A chip's tap puts its text first and opens the search of that text alone.
    QCOMPARE(page.open(QStringLiteral("  one ")), QStringLiteral("/search?s=one"));
    QCOMPARE(SearchHistory::items(), (QStringList{"one", "three", "two"}));
    // The page keeps what it showed; it is left by the navigation.
    QCOMPARE(page.items(), (QStringList{"three", "two", "one"}));

    // The remove half takes only that text; the others keep their order.
    QSignalSpy changed(&page, &SearchHistoryState::itemsChanged);
    page.remove(QStringLiteral("three"));
    // The order now comes from the stored history, not from what the page showed. The page had
    // three, two, one, but the tap had moved "one" to the front of the store: one, three, two
    // without "three" is one, two.
    QCOMPARE(page.items(), (QStringList{"one", "two"}));
    QCOMPARE(changed.count(), 1);

    // "حذف همه" leaves no key in the store and an empty page at once.
    page.clear();
    QVERIFY(page.items().isEmpty());
    QVERIFY(!storage->hasKey(QStringLiteral("searchHistory")));
    // A newly made state reads the store, so this shows that the clearing did not just empty the
    // first page's own list.
    QVERIFY(SearchHistoryState().items().isEmpty());
}

void TestDiscoveryStates::categoriesTiles()
{
    // Five records of which two become tiles. A count of 0, a negative count and a missing count
    // each drop the record, while a count sent as the string "12" is accepted.
    service->route("/wp-json/velmora/v1/categories-list", [](const FakeRequest &) {
        return FakeResponse::json(Json::array({
            Json{{"term_id", 5}, {"name", "دانلود فیلم"}, {"count", 1200}},
            Json{{"term_id", 6}, {"name", "خالی"}, {"count", 0}},
            Json{{"term_id", 7}, {"name", "منفی"}, {"count", -3}},
            Json{{"term_id", 8}, {"name", "بی‌شمار"}},
            Json{{"term_id", 9}, {"name", "انیمه"}, {"count", "12"}, {"taxonomy", "genre"}},
        }));
    });
    CategoriesState state(link.get());
    QTRY_COMPARE(state.query()->state(), QueryBuilder::AsyncData);
    const QVariantList tiles = state.tiles();
    QCOMPARE(tiles.size(), 2);
    const QVariantMap first = tiles[0].toMap();
    // The leading word of the service's name "دانلود فیلم" is cut off, in the title as well as in
    // the link below.
    QCOMPARE(first["title"].toString(), QStringLiteral("فیلم"));
    QCOMPARE(first["subtitle"].toString(), QStringLiteral("1,200 عنوان"));
    // The first record names no taxonomy and falls back to "category"; the last one carries its
    // own, "genre".
    QCOMPARE(first["link"].toString(), browseLink(QStringLiteral("category"), 5, QStringLiteral("فیلم")));
    QCOMPARE(tiles[1].toMap()["link"].toString(), browseLink(QStringLiteral("genre"), 9, QStringLiteral("انیمه")));
    const FakeRequest *sent = service->lastRequest("/wp-json/velmora/v1/categories-list");
    QVERIFY(sent);
    // The request carries an empty JSON object as its body, not an empty body.
    QVERIFY(sent->json() == Json::object());

    // A second page within the day shows the cached records without a request.
    CategoriesState again(link.get());
    QTRY_COMPARE(again.query()->state(), QueryBuilder::AsyncData);
    QCOMPARE(again.tiles(), tiles);
    // Still the one request of the first state, after two states have shown the tiles.
    QCOMPARE(service->requestCount("/wp-json/velmora/v1/categories-list"), 1);
}

void TestDiscoveryStates::categoriesFailureAndMissingRoute()
{
    service->route("/wp-json/velmora/v1/categories-list", [](const FakeRequest &) {
        return FakeResponse::json(Json{{"message", "نه"}}, 500);
    });
    CategoriesState failed(link.get());
    QTRY_COMPARE(failed.query()->state(), QueryBuilder::AsyncError);
    QVERIFY(failed.tiles().isEmpty());

    routes.remove(QStringLiteral("categories-list"));
    // The next state must start without anything kept from the first one.
    QueryCache::clear();
    CategoriesState bare(link.get());
    QTRY_COMPARE(bare.query()->state(), QueryBuilder::AsyncError);
}

void TestDiscoveryStates::collectionsPaging_data()
{
    // A null Json in the first two columns means that the field is left out of the answer. Without
    // total_pages the list takes the page it has for the last; without total the property is an
    // invalid QVariant rather than 0.
    QTest::addColumn<Json>("totalPages");
    QTest::addColumn<Json>("total");
    QTest::addColumn<bool>("hasMore");
    QTest::addColumn<QVariant>("shownTotal");
    QTest::newRow("one page") << Json(1) << Json(3) << false << QVariant(qint64(3));
    QTest::newRow("no total_pages") << Json() << Json(3) << false << QVariant(qint64(3));
    QTest::newRow("two pages") << Json(2) << Json(33) << true << QVariant(qint64(33));
    QTest::newRow("no total") << Json(2) << Json() << true << QVariant();
}

void TestDiscoveryStates::collectionsPaging()
{
    QFETCH(Json, totalPages);
    QFETCH(Json, total);
    QFETCH(bool, hasMore);
    QFETCH(QVariant, shownTotal);
    service->route("/wp-json/velmora/v1/collections", [=](const FakeRequest &) {
        // The third entry is a string and is skipped, which is why the list below counts 2 and not
        // 3.
        Json answer{{"collections",
                     Json::array({Json{{"term_id", 501}, {"name", "مجموعه"}, {"count", 4}, {"thumbnail", "p.png"}},
                                  Json{{"term_id", 502}, {"name", "دیگر"}}, Json("not an object")})}};
        if (!totalPages.is_null())
            answer["total_pages"] = totalPages;
        if (!total.is_null())
            answer["total"] = total;
        return FakeResponse::json(answer);
    });
    CollectionsState state(link.get());
    PagedList *list = state.list();
    QTRY_COMPARE(list->count(), 2);
    QCOMPARE(list->hasMore(), hasMore);
    QCOMPARE(list->property("total"), shownTotal);
    const FakeRequest *sent = service->lastRequest("/wp-json/velmora/v1/collections");
    QVERIFY(sent->json() == (Json{{"page", 1}, {"per_page", 30}}));
    const QVariantMap card = state.card(0);
    QCOMPARE(card["collectionId"].toDouble(), 501.0);
    QCOMPARE(card["name"].toString(), QStringLiteral("مجموعه"));
    QCOMPARE(card["count"].toDouble(), 4.0);
    QCOMPARE(card["thumbnail"].toString(), QStringLiteral("p.png"));
    // Only rows 0 and 1 exist; a row past them gives an empty map.
    QVERIFY(state.card(5).isEmpty());
    // The list's roles are the card's fields.
    const QHash<int, QByteArray> roles = list->roleNames();
    // Looks each card field up among the role names and compares the two values, so a view may use
    // either the roles or card().
    for (auto it = card.begin(); it != card.end(); ++it)
        QCOMPARE(list->data(list->index(0), roles.key(it.key().toLatin1())), it.value());
    // The loop would miss a role that has no card field; equal sizes rule that out.
    QCOMPARE(roles.size(), card.size());

    velmora::waitFor(list->loadMore());
    // On the last page loadMore finishes without asking, so the count stays 1. With two pages it
    // asks once more, for page 2.
    QCOMPARE(service->requestCount("/wp-json/velmora/v1/collections"), hasMore ? 2 : 1);
    if (hasMore)
        QVERIFY(service->lastRequest("/wp-json/velmora/v1/collections")->json()["page"] == Json(2));
}

// A later page that failed shows nothing; the next scroll near the end asks
// it again, while a change of the page's size does not. A failed first page
// waits for its retry button.
void TestDiscoveryStates::collectionsAskAFailedPageAgainOnScroll()
{
    const QString route = QStringLiteral("/wp-json/velmora/v1/collections");
    // The page number of each request in order of arrival, which shows repeats and skipped pages
    // that a plain count would hide.
    QList<int> asked;
    // The handler reads this by reference, so the test can let page 2 succeed later without
    // registering the route again.
    bool failing = true;
    service->route(route, [&](const FakeRequest &r) {
        const int page = int(r.json().value("page", 0));
        asked << page;
        if (failing && page == 2)
            return FakeResponse::empty(500);
        Json items = Json::array({Json{{"term_id", 500 + page}, {"name", "م"}}});
        // Three pages in total, so the list has more to ask for during the whole first half.
        return FakeResponse::json(Json{{"collections", items}, {"total_pages", 3}, {"total", 3}});
    });
    CollectionsState state(link.get());
    PagedList *list = state.list();
    QTRY_COMPARE(list->count(), 1);
    velmora::waitFor(list->loadMore());
    QVERIFY(list->hasError());
    QCOMPARE(asked, (QList<int>{1, 2}));

    list->requestNext(); // the window grew: nothing is asked
    // Checked right after the call: a request just started would show as loading.
    QCOMPARE(list->loading(), false);
    failing = false;
    state.scrolledNearEnd();
    QTRY_COMPARE(list->count(), 2);
    // The retry asks page 2 again instead of going on to page 3, so no page is left out of the
    // list.
    QCOMPARE(asked, (QList<int>{1, 2, 2}));
    QVERIFY(!list->hasError());

    // The first page failed: scrolling leaves it to the retry button.
    asked.clear();
    service->route(route, [&](const FakeRequest &r) {
        asked << int(r.json().value("page", 0));
        return FakeResponse::empty(500);
    });
    // A new state asks its first page from the service itself, although the earlier state had
    // already loaded one.
    CollectionsState failed(link.get());
    QTRY_VERIFY(failed.list()->hasError());
    failed.scrolledNearEnd();
    QCOMPARE(failed.list()->loading(), false);
    // Still the single request from the start; the scroll added none.
    QCOMPARE(asked, QList<int>{1});
}

// A core application is enough, as nothing here draws. The moc output is included below because
// the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestDiscoveryStates)
#include "tst_discoverystates.moc"
