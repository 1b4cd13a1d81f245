/*
 * Tests the state objects and rules behind the user-list screens: the form that makes or edits a
 * list, adding a post to a list, and the related lists of a post. Before a test, init() starts a
 * FakeService and a SessionLink whose route callback turns a key into a URL on that service, so
 * requests land there and can be read back. A test sets the answer first, seeds QueryCache where
 * stale entries matter, runs the task to its end with waitFor, then checks the result, the request
 * body, the last toast and the cache. The link pointer, token, cache and toasts live outside the
 * class, so init() resets them.
 */
#include "ui/addtoliststate.h"
#include "ui/listformstate.h"
#include "ui/listrules.h"
#include "ui/relatedlistsstate.h"

#include "core/base/appinfo.h"
#include "core/base/tasks.h"
#include "core/net/request.h"
#include "core/query/querycache.h"
#include "support/waits.h"
#include "ui/toastcontroller.h"

#include "support/fakeservice.h"
#include "support/pagetestutil.h"
#include "support/testutil.h"

#include <QSignalSpy>
#include <QTest>
#include <QtNumeric>

using namespace velmora;
using velmora::testing::FakeRequest;
using velmora::testing::FakeResponse;
using velmora::testing::FakeService;
using velmora::testing::lastToast;
using velmora::testing::seedCache;

namespace {

// A request that never came turns into "(none)", so the comparison fails with a readable
// difference instead of reading through a null pointer.
QString bodyOf(const FakeRequest *request)
{
    return request ? QString::fromUtf8(request->body) : QStringLiteral("(none)");
}

} // namespace

class TestUserLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void thumbnailCells_data();
    void thumbnailCells();
    void countLine();
    void formNeedsTwoTrimmedCharacters_data();
    void formNeedsTwoTrimmedCharacters();
    void formCreates();
    void formEditSendsAllThreeKeys();
    void formRefusalAndFailureKeepItOpen_data();
    void formRefusalAndFailureKeepItOpen();
    void formAnswerAfterTheDialogClosed_data();
    void formAnswerAfterTheDialogClosed();
    void addToListWithoutLists();
    void addToListAdds_data();
    void addToListAdds();
    void guestMayNotAdd();
    void postIdFromQml_data();
    void postIdFromQml();
    void relatedListsWithoutRouteAsksNothing();
    void relatedListsShowsTheAnswer_data();
    void relatedListsShowsTheAnswer();

private:
    // Used by the route callback and by the tests' own setups, so both sides agree: the key
    // "user-lists" is "/lists/user-lists" for the sender and for the service.
    QString path(const QString &key) const { return QStringLiteral("/lists/") + key; }

    // Made anew for each data row too, since Qt Test runs init() and cleanup() around every row.
    std::unique_ptr<FakeService> service;
    std::unique_ptr<SessionLink> link;
    // The link's callbacks read this flag and the next when they are called, so a test may change
    // them after init() and needs no new link.
    bool loggedIn = true;
    bool routed = true;
};

#ifndef Q_MOC_RUN
// The program gets the same key here, once, that init() hands to each new FakeService, so the two
// sides agree on signatures.
void TestUserLists::initTestCase()
{
    setSigningKey(velmora::testing::testKey);
}

void TestUserLists::init()
{
    service = std::make_unique<FakeService>();
    // A failed QVERIFY leaves init() at once, and Qt Test then does not run the test function.
    QVERIFY(service->listen());
    service->setSigningKey(velmora::testing::testKey);
    link = std::make_unique<SessionLink>();
    loggedIn = true;
    routed = true;
    authToken = QStringLiteral("token-1");
    link->isLoggedIn = [this] { return loggedIn; };
    // An empty optional stands for a key without a route; relatedListsWithoutRouteAsksNothing()
    // relies on it.
    link->route = [this](const QString &key) -> std::optional<QString> {
        if (!routed)
            return std::nullopt;
        return service->url(path(key));
    };
    // Only borrowed: link stays the owner, and cleanup() clears this pointer before the link is
    // destroyed.
    sessionLink = link.get();
    // Entries outlive a test, and one left by an earlier test would falsify the checks on which
    // entries were dropped or kept.
    QueryCache::clear();
    toast().clear();
}

void TestUserLists::cleanup()
{
    // Brings out what went wrong on the service's side, which the checks in the test body may not
    // notice.
    QVERIFY2(service->problems().isEmpty(), qPrintable(service->problems().join('\n')));
    // The order matters: the pointer goes before the link it points to, and the link before the
    // service its route callback uses.
    sessionLink = nullptr;
    authToken.clear();
    link.reset();
    service.reset();
}

// The rows fix three sizes: no thumbnail gives no cell, one gives a single cell, and two or more
// give exactly four, filled up with empty strings or cut. Three thumbnails thus get one empty
// cell, and five lose the last.
void TestUserLists::thumbnailCells_data()
{
    QTest::addColumn<QStringList>("thumbnails");
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("none") << QStringList() << QStringList();
    QTest::newRow("one fills the tile") << QStringList{"a"} << QStringList{"a"};
    QTest::newRow("two") << QStringList{"a", "b"} << QStringList{"a", "b", "", ""};
    QTest::newRow("three and one empty cell") << QStringList{"a", "b", "c"} << QStringList{"a", "b", "c", ""};
    QTest::newRow("five cut to four") << QStringList{"a", "b", "c", "d", "e"} << QStringList{"a", "b", "c", "d"};
    QTest::newRow("blank ones are cells") << QStringList{" ", "b"} << QStringList{" ", "b", "", ""};
}

void TestUserLists::thumbnailCells()
{
    QFETCH(QStringList, thumbnails);
    QFETCH(QStringList, cells);
    // Qualified, because inside the class the plain name would find this test method instead.
    QCOMPARE(velmora::thumbnailCells(thumbnails), cells);
}

void TestUserLists::countLine()
{
    QCOMPARE(ListRules::countLine(12, QStringLiteral("مریم")), QStringLiteral("12 عنوان · مریم"));
    // A name of blanks only counts as no name, and the separating dot goes with it.
    QCOMPARE(ListRules::countLine(0, QStringLiteral("  ")), QStringLiteral("0 عنوان"));
}

void TestUserLists::formNeedsTwoTrimmedCharacters_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("empty") << QString() << false;
    // Five characters long, but only one is left after trimming, so a check on the raw length
    // would let it pass.
    QTest::newRow("one character among blanks") << QStringLiteral("  a \t") << false;
    QTest::newRow("two characters among blanks") << QStringLiteral(" ab ") << true;
    QTest::newRow("Persian") << QStringLiteral("من") << true;
}

void TestUserLists::formNeedsTwoTrimmedCharacters()
{
    QFETCH(QString, title);
    QFETCH(bool, enabled);
    ListFormState form;
    form.setTitle(title);
    QCOMPARE(form.canSubmit(), enabled);
    // save() is called in the disabled rows as well: it has to check the title itself and not rely
    // on a disabled button. No answer is set for creating a list, so false is expected in every
    // row, and the disabled rows also require that nothing was sent.
    auto task = form.save();
    QCOMPARE(velmora::waitFor(std::move(task)), false);
    if (!enabled)
        QVERIFY(service->requests().isEmpty());
}

void TestUserLists::formCreates()
{
    service->route(path("create-user-list"), [](const FakeRequest &) {
        FakeResponse r = FakeResponse::json(Json{{"message", "ساخته شد"}});
        // Holds the answer back so that the first save is still under way when busy() is read and
        // the second save is tried.
        r.headDelay = std::chrono::milliseconds(30);
        return r;
    });
    // An empty vector is still an entry, so peek() finds it until a successful save drops it.
    seedCache<std::vector<PublicList>>(myListsKey, {});
    ListFormState form;
    // An invalid variant means there is no list to edit, which puts the form into its creating
    // mode.
    form.setList(QVariant());
    QVERIFY(!form.editing());
    QCOMPARE(form.submitLabel(), QStringLiteral("ساخت لیست"));
    QSignalSpy saved(&form, &ListFormState::saved);
    form.setTitle(QStringLiteral("  برای شب  "));

    auto first = form.save();
    // Read before any waiting, so save() must set the flag before it hands back its task.
    QVERIFY(form.busy());
    // A second tap while busy sends nothing.
    auto second = form.save();
    // The refused save is awaited first; it ends with false while the first one goes on
    // undisturbed.
    QCOMPARE(velmora::waitFor(std::move(second)), false);
    QCOMPARE(velmora::waitFor(std::move(first)), true);
    QVERIFY(!form.busy());
    QCOMPARE(saved.count(), 1);
    QCOMPARE(service->requestCount(path("create-user-list")), 1);
    // Compared as text, which fixes the key order too: the title is trimmed and the empty
    // description is sent, not left out.
    QCOMPARE(bodyOf(service->lastRequest(path("create-user-list"))),
             QStringLiteral(R"({"title":"برای شب","description":""})"));
    QCOMPARE(lastToast(), QStringLiteral("ساخته شد"));
    QVERIFY(!QueryCache::peek<std::vector<PublicList>>(myListsKey));
}

void TestUserLists::formEditSendsAllThreeKeys()
{
    service->routeJson(path("update-list-info"), Json::object());
    seedCache<Json>(listKey(7), Json::object());
    // A second cached list that is not edited, to show that the save drops entry 7 only.
    seedCache<Json>(listKey(8), Json::object());
    ListFormState form;
    form.setList(QVariantMap{{"id", 7}, {"title", "T1"}, {"description", "D"}});
    QVERIFY(form.editing());
    QCOMPARE(form.heading(), QStringLiteral("ویرایش لیست"));
    QCOMPARE(form.subheading(), QStringLiteral("T1"));
    QCOMPARE(form.title(), QStringLiteral("T1"));
    QCOMPARE(form.description(), QStringLiteral("D"));
    auto task = form.save();
    QVERIFY(velmora::waitFor(std::move(task)));
    // Nothing was changed in the form, yet title and description both go out beside the id.
    QCOMPARE(bodyOf(service->lastRequest(path("update-list-info"))),
             QStringLiteral(R"({"title":"T1","description":"D","list_id":7})"));
    // The answer carries no message, so the form's own text shows; formCreates() covers an answer
    // that has one.
    QCOMPARE(lastToast(), QStringLiteral("ذخیره شد"));
    QVERIFY(!QueryCache::peek<Json>(listKey(7)));
    QVERIFY(QueryCache::peek<Json>(listKey(8)));
}

// A refusal comes with status 200 and "error":true, a failure with an error status. Both show the
// service's message, and defaultErrorText stands in when a refusal has none.
void TestUserLists::formRefusalAndFailureKeepItOpen_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("toast");
    QTest::newRow("refused with a message")
        << QByteArray(R"({"error":true,"message":"حداکثر ۲۰ لیست"})") << 200 << QStringLiteral("حداکثر ۲۰ لیست");
    QTest::newRow("refused without one") << QByteArray(R"({"error":true})") << 200 << defaultErrorText;
    QTest::newRow("failed") << QByteArray(R"({"message":"بسته است"})") << 503 << QStringLiteral("بسته است");
}

void TestUserLists::formRefusalAndFailureKeepItOpen()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, status);
    QFETCH(QString, toast);
    service->routeJson(path("create-user-list"), Json::parse(answer.toStdString()), status);
    seedCache<std::vector<PublicList>>(myListsKey, {});
    ListFormState form;
    QSignalSpy saved(&form, &ListFormState::saved);
    form.setTitle(QStringLiteral("ab"));
    auto task = form.save();
    QVERIFY(!velmora::waitFor(std::move(task)));
    QCOMPARE(saved.count(), 0);
    QVERIFY(!form.busy());
    // The typed title has to survive, so that the user can try again without typing it anew.
    QCOMPARE(form.title(), QStringLiteral("ab"));
    QCOMPARE(lastToast(), toast);
    // The service took nothing, so the cached own lists are still right and must stay.
    QVERIFY(QueryCache::peek<std::vector<PublicList>>(myListsKey));
}

void TestUserLists::formAnswerAfterTheDialogClosed_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<bool>("dropped");
    QTest::newRow("taken") << QByteArray("{}") << 200 << QStringLiteral("ذخیره شد") << true;
    QTest::newRow("refused") << QByteArray(R"({"error":true,"message":"نه"})") << 200 << QStringLiteral("نه") << false;
    QTest::newRow("failed") << QByteArray(R"({"message":"بسته است"})") << 503 << QStringLiteral("بسته است") << false;
}

// The dialog closes while the list is being made: the toast still shows, and
// a list the service took still drops the stale own lists.
void TestUserLists::formAnswerAfterTheDialogClosed()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, status);
    QFETCH(QString, toast);
    // Serves twice: as the result expected of save() and as whether the cached own lists are gone.
    QFETCH(bool, dropped);
    service->routeJson(path("create-user-list"), Json::parse(answer.toStdString()), status);
    seedCache<std::vector<PublicList>>(myListsKey, {});
    auto form = std::make_unique<ListFormState>();
    form->setTitle(QStringLiteral("ab"));
    auto task = form->save();
    // The task outlives its form here, so whatever runs after the answer must not touch the form's
    // members.
    form.reset();
    QCOMPARE(velmora::waitFor(std::move(task)), dropped);
    QCOMPARE(service->requestCount(path("create-user-list")), 1);
    QCOMPARE(lastToast(), toast);
    QCOMPARE(!QueryCache::peek<std::vector<PublicList>>(myListsKey), dropped);
}

void TestUserLists::addToListWithoutLists()
{
    service->route(path("user-lists"), [](const FakeRequest &) {
        FakeResponse r = FakeResponse::json(Json{{"lists", Json::array()}});
        // Keeps the fetch open long enough for loading() to be seen as true.
        r.headDelay = std::chrono::milliseconds(20);
        return r;
    });
    AddToListState state;
    state.setPostId(31);
    auto task = state.load();
    QVERIFY(state.loading());
    velmora::waitFor(std::move(task));
    QVERIFY(!state.loading());
    QVERIFY(state.lists().isEmpty());

    // A failed fetch leaves no rows either.
    service->routeJson(path("user-lists"), Json::object(), 500);
    // Loads again on the same object, so loading() has to fall back to false after an error too.
    auto failed = state.load();
    velmora::waitFor(std::move(failed));
    QVERIFY(!state.loading());
    QVERIFY(state.lists().isEmpty());
}

void TestUserLists::addToListAdds_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<bool>("added");
    QTest::newRow("taken") << QByteArray("{}") << QStringLiteral("اضافه شد") << true;
    QTest::newRow("refused") << QByteArray(R"({"error":true,"message":"در لیست هست"})") << QStringLiteral("در لیست هست")
                             << false;
}

void TestUserLists::addToListAdds()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, toast);
    QFETCH(bool, added);
    // The count comes as the text "2" and the second list has nothing but an id; both must still
    // become rows, and the count must read as 2.
    service->routeJson(path("user-lists"), Json::parse(R"({"lists":[{"id":4,"title":"b","count":"2"},{"id":3}]})"));
    service->routeJson(path("add-post-to-list"), Json::parse(answer.toStdString()));
    AddToListState state;
    state.setPostId(31);
    auto load = state.load();
    velmora::waitFor(std::move(load));
    QCOMPARE(state.lists().size(), 2);
    QCOMPARE(state.lists().first().toMap().value("count").toLongLong(), 2);
    // The cached contents of list 4 are stale once a post is added to it, and still right if the
    // service refuses.
    seedCache<Json>(listKey(4), Json::object());

    QSignalSpy closes(&state, &AddToListState::added);
    auto task = state.addTo(4);
    QCOMPARE(velmora::waitFor(std::move(task)), added);
    // The signal may come only when the post was taken; a refusal must not send it.
    QCOMPARE(closes.count(), added ? 1 : 0);
    QCOMPARE(bodyOf(service->lastRequest(path("add-post-to-list"))), QStringLiteral(R"({"list_id":4,"post_id":31})"));
    QCOMPARE(lastToast(), toast);
    QCOMPARE(!QueryCache::peek<Json>(listKey(4)), added);
}

// 3000000000 is above the largest signed 32-bit number, and 2^40 + 1 would become 1 if cut to 32
// bits. For the last three rows a plain conversion to a 64-bit integer is undefined in C++, so the
// value must be checked before it is converted.
void TestUserLists::postIdFromQml_data()
{
    QTest::addColumn<double>("given");
    QTest::addColumn<qint64>("postId");
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("small") << 31.0 << qint64(31) << QByteArray("31");
    QTest::newRow("past 32 bits") << 3000000000.0 << qint64(3000000000) << QByteArray("3000000000");
    QTest::newRow("2^40 + 1") << 1099511627777.0 << qint64(1099511627777) << QByteArray("1099511627777");
    QTest::newRow("not a number") << qQNaN() << qint64(0) << QByteArray("0");
    QTest::newRow("infinite") << qInf() << qint64(0) << QByteArray("0");
    QTest::newRow("beyond 64 bits") << 1e300 << qint64(0) << QByteArray("0");
}

// The post id as QML sets it (a number) is the id the service gets; what no
// id can be reads as 0.
void TestUserLists::postIdFromQml()
{
    QFETCH(double, given);
    QFETCH(qint64, postId);
    QFETCH(QByteArray, sent);
    service->routeJson(path("add-post-to-list"), Json{{"message", "اضافه شد"}});
    AddToListState state;
    // Goes through the property system with a double, as an assignment in QML does, and not
    // through setPostId().
    QVERIFY(state.setProperty("postId", given));
    QCOMPARE(state.postId(), postId);
    QCOMPARE(state.property("postId").toDouble(), double(postId));
    auto task = state.addTo(4);
    QVERIFY(velmora::waitFor(std::move(task)));
    // The id must be written out as a whole number, without an exponent or a fraction.
    QCOMPARE(bodyOf(service->lastRequest(path("add-post-to-list"))),
             QStringLiteral(R"({"list_id":4,"post_id":)") + QString::fromLatin1(sent) + QLatin1Char('}'));
}

void TestUserLists::guestMayNotAdd()
{
    QVERIFY(ListRules::mayAddToList());
    // mayAddToList() does more than answer: it shows a toast when it says no, so a yes must leave
    // the toasts empty.
    QVERIFY(toast().items().isEmpty());
    loggedIn = false;
    QVERIFY(!ListRules::mayAddToList());
    QCOMPARE(lastToast(), QStringLiteral("برای افزودن به لیست ابتدا وارد شوید"));
}

void TestUserLists::relatedListsWithoutRouteAsksNothing()
{
    routed = false;
    RelatedListsState state;
    state.setPostId(31);
    QVERIFY(!state.hasRoute());
    // Without a route there is no query object at all, so callers have to check for null.
    QVERIFY(!state.query());
    QVERIFY(state.lists().isEmpty());
    QVERIFY(service->requests().isEmpty());
}

void TestUserLists::relatedListsShowsTheAnswer_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("status");
    QTest::addColumn<QList<qint64>>("ids");
    QTest::newRow("two lists") << QByteArray(R"({"lists":[{"id":9,"title":"x"},{"id":2,"thumbnails":["a"]}]})") << 200
                               << QList<qint64>{9, 2};
    QTest::newRow("empty") << QByteArray(R"({"lists":[]})") << 200 << QList<qint64>{};
    QTest::newRow("no lists key") << QByteArray(R"({})") << 200 << QList<qint64>{};
    // A text where an array belongs must not produce a half-read row; nothing is shown.
    QTest::newRow("thumbnails of the wrong kind")
        << QByteArray(R"({"lists":[{"id":9,"thumbnails":"a"}]})") << 200 << QList<qint64>{};
    QTest::newRow("failed") << QByteArray(R"({})") << 500 << QList<qint64>{};
}

void TestUserLists::relatedListsShowsTheAnswer()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, status);
    QFETCH(QList<qint64>, ids);
    service->routeJson(path("related-lists"), Json::parse(answer.toStdString()), status);
    RelatedListsState state;
    state.setPostId(31);
    QVERIFY(state.hasRoute());
    // Runs the event loop until the query leaves its loading state, which happens after a failure
    // as well as after an answer.
    QTRY_VERIFY(state.query()->state() != QueryBuilder::AsyncLoading);
    QCOMPARE(bodyOf(service->lastRequest(path("related-lists"))), QStringLiteral(R"({"post_id":31})"));
    QList<qint64> shown;
    for (const QVariant &list : state.lists()) {
        shown.append(list.toMap().value("id").toLongLong());
        // The service's answers here hold no such key; the state adds it to each row.
        QVERIFY(list.toMap().contains("isSaved"));
    }
    // Compares the order as well: 9 before 2, as the service sent them, not sorted.
    QCOMPARE(shown, ids);
}
#endif

// Runs with a QCoreApplication only, so nothing tested here may need a window.
QTEST_GUILESS_MAIN(TestUserLists)
#include "tst_userlists.moc"
