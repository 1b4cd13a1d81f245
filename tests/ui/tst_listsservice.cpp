/*
 * Runs the lists service against a fake HTTP service and checks how it reads answers, which toasts
 * it raises and which cache entries it drops. A request passes from a function such as
 * toggleSaveList through the SessionLink, whose callbacks supply the login state and the address,
 * to the FakeService, which records it and sends the prepared answer. The query cache, the toasts
 * and the auth token are shared by the whole process, so init sets them to a known state before
 * each test. Tests therefore prepare the route and the cache first, then start the task, wait for
 * it, and look at what is left.
 */
#include "ui/listsservice.h"

#include "core/base/appinfo.h"
#include "core/base/errors.h"
#include "core/base/tasks.h"
#include "core/net/request.h"
#include "core/query/actions.h"
#include "core/query/querycache.h"
#include "ui/toastcontroller.h"

#include "support/fakeservice.h"
#include "support/pagetestutil.h"
#include "support/testutil.h"

#include <QTest>

using namespace velmora;
using velmora::testing::FakeRequest;
using velmora::testing::FakeResponse;
using velmora::testing::FakeService;
using velmora::testing::lastToast;
using velmora::testing::seedCache;

class TestListsService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void readsLists_data();
    void readsLists();
    void thumbnailsOfTheWrongKindFailTheAnswer();
    void listPostFallsBackToPersianTitle();
    void actionAnswers_data();
    void actionAnswers();
    void toggleSignedOutSendsNothing();
    void toggleAnswers_data();
    void toggleAnswers();
    void toggleFailureKeepsTheCache();
    void concurrentMyListsShareOneRequest();
    void invalidateWithoutIdKeepsListEntries();

private:
    // Replaced for every test, so recorded requests and routes don't leak from one test into the
    // next.
    std::unique_ptr<FakeService> service;
    std::unique_ptr<SessionLink> link;
    // The link's isLoggedIn callback reads this member at the time of the call, so a test can sign
    // out by changing it after init.
    bool loggedIn = true;
};

// The bodies hold JSON fixtures in raw strings, which moc cannot read.
#ifndef Q_MOC_RUN
void TestListsService::initTestCase()
{
    // The client side gets its key once for the whole run; init gives the same key to each new
    // fake service, so both ends agree.
    setSigningKey(velmora::testing::testKey);
}

void TestListsService::init()
{
    service = std::make_unique<FakeService>();
    // The service must be listening before a request asks it for a URL.
    QVERIFY(service->listen());
    service->setSigningKey(velmora::testing::testKey);
    link = std::make_unique<SessionLink>();
    loggedIn = true;
    authToken = QStringLiteral("token-1");
    link->isLoggedIn = [this] { return loggedIn; };
    // Maps a route key to an address on the fake service: "user-lists" becomes the path
    // /lists/user-lists, which is the path the tests register answers under.
    link->route = [this](const QString &key) -> std::optional<QString> {
        return service->url(QStringLiteral("/lists/") + key);
    };
    // Cache and toasts outlive a test object, so leftovers would make a later peek or lastToast
    // see another test's data.
    QueryCache::clear();
    toast().clear();
}

void TestListsService::cleanup()
{
    // Problems noted by the fake service fail the test here, even when its own checks passed.
    QVERIFY2(service->problems().isEmpty(), qPrintable(service->problems().join('\n')));
    authToken.clear();
    // The link goes first because its route callback uses the service.
    link.reset();
    service.reset();
}

// Pins how loosely typed JSON is read. A count may be text or a fraction, and 12.7 is cut to 12; a
// missing one gives 0. For is_saved, 1 and "yes" are true while 0, "0", "false" and empty text are
// false.
void TestListsService::readsLists_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QStringList>("thumbnails");

    QTest::newRow("count as text, saved as 1")
        << QByteArray(R"({"count":"12","is_saved":1})") << qint64(12) << true << QStringList();
    QTest::newRow("fractional count, saved as \"yes\"")
        << QByteArray(R"({"count":12.7,"is_saved":"yes"})") << qint64(12) << true << QStringList();
    QTest::newRow("saved as \"0\"") << QByteArray(R"({"is_saved":"0"})") << qint64(0) << false << QStringList();
    QTest::newRow("saved as \"false\"") << QByteArray(R"({"is_saved":"false"})") << qint64(0) << false << QStringList();
    QTest::newRow("saved as empty text") << QByteArray(R"({"is_saved":""})") << qint64(0) << false << QStringList();
    QTest::newRow("saved as 0") << QByteArray(R"({"is_saved":0})") << qint64(0) << false << QStringList();
    // Of the eight entries four survive: the address, 7 as "7", true as "true" and the single
    // blank. Null, false, the object and the array are dropped without failing the list.
    QTest::newRow("mixed thumbnails") << QByteArray(
        R"({"thumbnails":["https://a.example/1.jpg",null,false,7,true,{"x":1},[2]," "]})")
                                      << qint64(0) << false << QStringList{"https://a.example/1.jpg", "7", "true", " "};
    QTest::newRow("null thumbnails") << QByteArray(R"({"thumbnails":null})") << qint64(0) << false << QStringList();
}

void TestListsService::readsLists()
{
    QFETCH(QByteArray, json);
    QFETCH(qint64, count);
    QFETCH(bool, saved);
    QFETCH(QStringList, thumbnails);
    const PublicList list = PublicList::fromJson(Json::parse(json.toStdString()));
    QCOMPARE(list.count, count);
    QCOMPARE(list.isSaved, saved);
    QCOMPARE(list.thumbnails, thumbnails);
}

// Draws the line between fields that are tolerated and ones that aren't. Odd entries inside a
// thumbnails array are skipped, but a thumbnails value that is text instead of an array throws
// FormatError.
void TestListsService::thumbnailsOfTheWrongKindFailTheAnswer()
{
    const Json blanks = Json::parse(R"({"id":"3","title":"  ","description":"  ","owner":" \t"})");
    const PublicList list = PublicList::fromJson(blanks);
    // The id arrives as text and is read as the number 3.
    QCOMPARE(list.id, 3);
    // A blank title is kept as it came, whereas a blank description or owner becomes an unset
    // value.
    QCOMPARE(list.title, QStringLiteral("  "));
    QVERIFY(!list.description);
    QVERIFY(!list.owner);

    // The first list is valid, yet the second one's thumbnails make the whole read throw; no
    // partial result is returned.
    const Json bad = Json::parse(R"({"lists":[{"id":1},{"id":2,"thumbnails":"https://a.example/x.jpg"}]})");
    QVERIFY_THROWS_EXCEPTION(FormatError, readPublicLists(bad));

    // The whole answer of the own lists fails, and nothing is cached.
    service->routeJson(QStringLiteral("/lists/user-lists"), bad);
    auto task = fetchMyLists(link.get());
    QVERIFY_THROWS_EXCEPTION(FormatError, velmora::waitFor(std::move(task)));
    QVERIFY(!QueryCache::peek<std::vector<PublicList>>(myListsKey));
}

// The Persian title wins when it has visible text. A blank one such as " " must not count, or the
// post would show an empty title.
void TestListsService::listPostFallsBackToPersianTitle()
{
    const ListPost withFa = ListPost::fromJson(Json::parse(R"({"id":5,"title":"Heat","fa_title":"مخمصه"})"));
    QCOMPARE(withFa.shownTitle(), QStringLiteral("مخمصه"));
    const ListPost withoutFa = ListPost::fromJson(Json::parse(R"({"id":5,"title":"Heat","fa_title":" "})"));
    QCOMPARE(withoutFa.shownTitle(), QStringLiteral("Heat"));
}

// The error field decides whether the answer is a refusal, and the text is chosen apart from that:
// message, else msg, else a fallback. The fallback is the caller's text on success and
// defaultErrorText on a refusal.
void TestListsService::actionAnswers_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<bool>("refused");

    const QString done = QStringLiteral("انجام شد");
    QTest::newRow("success with a message") << QByteArray(R"({"message":"ok!"})") << "ok!" << false;
    QTest::newRow("success without a message") << QByteArray("{}") << done << false;
    QTest::newRow("message under msg") << QByteArray(R"({"msg":"from msg"})") << "from msg" << false;
    QTest::newRow("refusal with its message") << QByteArray(R"({"error":true,"message":"no"})") << "no" << true;
    // Both oddities in one row: the text "1" counts as an error, and a message of blanks counts as
    // none.
    QTest::newRow("refusal without a message")
        << QByteArray(R"({"error":"1","message":"  "})") << defaultErrorText << true;
    QTest::newRow("error false") << QByteArray(R"({"error":false})") << done << false;
}

void TestListsService::actionAnswers()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, toast);
    QFETCH(bool, refused);
    const ActionAnswer answer = readAction(Json::parse(json.toStdString()), QStringLiteral("انجام شد"));
    QCOMPARE(answer.toast, toast);
    QCOMPARE(answer.refused, refused);
}

// Signed out, the toggle has to stop before the network: an empty result, a toast asking for
// login, no request, and a cache left as it was.
void TestListsService::toggleSignedOutSendsNothing()
{
    loggedIn = false;
    // Seeded so that the peek at the end can tell an untouched cache from one that was never
    // filled.
    seedCache<std::vector<PublicList>>(myListsKey, {});
    auto task = toggleSaveList(link.get(), 4, false);
    QVERIFY(!velmora::waitFor(std::move(task)));
    QCOMPARE(lastToast(), QStringLiteral("برای ذخیره لیست ابتدا وارد شوید"));
    QVERIFY(service->requests().isEmpty());
    QVERIFY(QueryCache::peek<std::vector<PublicList>>(myListsKey));
}

// isSaved is the state before the click, so false leads to the save route and true to unsave. An
// accepted answer without save_count gives 0, which differs from the empty result of a refusal.
void TestListsService::toggleAnswers_data()
{
    QTest::addColumn<bool>("isSaved");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<qint64>("result"); // -1: null

    QTest::newRow("save with a count") << false << QByteArray(R"({"message":"ذخیره شد","save_count":8})")
                                       << "save-public-list" << QStringLiteral("ذخیره شد") << qint64(8);
    QTest::newRow("unsave without a count")
        << true << QByteArray("{}") << "unsave-public-list" << QStringLiteral("انجام شد") << qint64(0);
    QTest::newRow("refused with a message") << false << QByteArray(R"({"error":true,"message":"نشد"})")
                                            << "save-public-list" << QStringLiteral("نشد") << qint64(-1);
    QTest::newRow("refused without a message")
        << false << QByteArray(R"({"error":true})") << "save-public-list" << defaultErrorText << qint64(-1);
}

void TestListsService::toggleAnswers()
{
    QFETCH(bool, isSaved);
    QFETCH(QByteArray, answer);
    QFETCH(QString, route);
    QFETCH(QString, toast);
    QFETCH(qint64, result);

    service->routeJson(QStringLiteral("/lists/") + route, Json::parse(answer.toStdString()));
    // Four entries go in: the own lists, list 4, list 5 and a public-lists page. Toggling list 4
    // has to drop all of them but list 5.
    seedCache<std::vector<PublicList>>(myListsKey, {});
    seedCache<Json>(listKey(4), Json::object());
    seedCache<Json>(listKey(5), Json::object());
    seedCache<Json>(QStringLiteral("public-lists:1"), Json::object());

    auto task = toggleSaveList(link.get(), 4, isSaved);
    const std::optional<qint64> count = velmora::waitFor(std::move(task));
    // The empty optional is mapped to -1 to match the table, so a refusal can't be mistaken for a
    // count of 0.
    QCOMPARE(count.value_or(-1), result);
    QCOMPARE(lastToast(), toast);

    const FakeRequest *sent = service->lastRequest(QStringLiteral("/lists/") + route);
    QVERIFY(sent);
    // The body is compared as text, so the id must be sent as a number, and no other field may be
    // added.
    QCOMPARE(QString::fromUtf8(sent->body), QStringLiteral(R"({"list_id":4})"));
    QCOMPARE(sent->header("Authorization"), QByteArray("Bearer token-1"));
    // Refused or not, the cached lists of this list are dropped.
    QVERIFY(!QueryCache::peek<std::vector<PublicList>>(myListsKey));
    QVERIFY(!QueryCache::peek<Json>(listKey(4)));
    QVERIFY(!QueryCache::peek<Json>(QStringLiteral("public-lists:1")));
    QVERIFY(QueryCache::peek<Json>(listKey(5)));
}

// An HTTP failure differs from a refusal: with status 503 the cached lists stay, while a refusal
// in a normal answer drops them. The server's message is still shown, with its markup removed.
void TestListsService::toggleFailureKeepsTheCache()
{
    service->routeJson(QStringLiteral("/lists/save-public-list"), Json{{"message", "<b>بسته است</b>"}}, 503);
    seedCache<std::vector<PublicList>>(myListsKey, {});
    auto task = toggleSaveList(link.get(), 4, false);
    QVERIFY(!velmora::waitFor(std::move(task)));
    QCOMPARE(lastToast(), QStringLiteral("بسته است"));
    QVERIFY(QueryCache::peek<std::vector<PublicList>>(myListsKey));

    // Without the route the request goes nowhere and fails with the default text.
    link->route = [](const QString &) { return std::optional<QString>(); };
    auto unrouted = toggleSaveList(link.get(), 4, false);
    QVERIFY(!velmora::waitFor(std::move(unrouted)));
    QCOMPARE(lastToast(), defaultErrorText);
}

// Two callers at the same time must share one request and both receive the full answer. Sharing
// ends with the request, so a later call goes out again instead of reusing the old result.
void TestListsService::concurrentMyListsShareOneRequest()
{
    service->route(QStringLiteral("/lists/user-lists"), [](const FakeRequest &) {
        FakeResponse r = FakeResponse::json(Json::parse(R"({"lists":[{"id":2,"title":"b"},{"id":1,"title":"a"}]})"));
        // The delay keeps the first request open while the second caller arrives; an instant
        // answer could finish before the overlap is tested.
        r.headDelay = std::chrono::milliseconds(50);
        return r;
    });
    auto first = fetchMyLists(link.get());
    auto second = fetchMyLists(link.get());
    const auto a = velmora::waitFor(std::move(first));
    const auto b = velmora::waitFor(std::move(second));
    QCOMPARE(service->requestCount(QStringLiteral("/lists/user-lists")), 1);
    QCOMPARE(QString::fromUtf8(service->lastRequest(QStringLiteral("/lists/user-lists"))->body), QStringLiteral("{}"));
    QCOMPARE(a.size(), size_t(2));
    QCOMPARE(a[0].id, 2); // the service's order
    QCOMPARE(b.size(), size_t(2));

    // Once it is done, the next caller asks the service again.
    auto third = fetchMyLists(link.get());
    velmora::waitFor(std::move(third));
    QCOMPARE(service->requestCount(QStringLiteral("/lists/user-lists")), 2);
}

// Without an id only the own lists are dropped, since no single list is known to have changed.
// With id 9 that list's entry goes too, while the related-lists entry survives both calls.
void TestListsService::invalidateWithoutIdKeepsListEntries()
{
    seedCache<std::vector<PublicList>>(myListsKey, {});
    seedCache<Json>(listKey(9), Json::object());
    seedCache<Json>(QStringLiteral("related-lists:9"), Json::object());
    invalidateLists();
    QVERIFY(!QueryCache::peek<std::vector<PublicList>>(myListsKey));
    QVERIFY(QueryCache::peek<Json>(listKey(9)));
    QVERIFY(QueryCache::peek<Json>(QStringLiteral("related-lists:9")));
    invalidateLists(9);
    QVERIFY(!QueryCache::peek<Json>(listKey(9)));
    QVERIFY(QueryCache::peek<Json>(QStringLiteral("related-lists:9")));
}

#endif

QTEST_GUILESS_MAIN(TestListsService)
#include "tst_listsservice.moc"
