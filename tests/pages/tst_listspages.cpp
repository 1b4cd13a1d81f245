/*
 * Drives the page states for lists (one user's list, the add panel, the public and saved lists,
 * the own lists) against a local fake service, with no QML involved. A session link turns route
 * keys into addresses on that service, and the tests read back both what a state shows and which
 * requests arrived. Most checks come in two steps: a plain compare right after a call pins what
 * changes synchronously, and a QTRY compare runs the event loop until an answer has come in. The
 * service and the link are rebuilt for each test, so request counts start from zero. Toasts, the
 * query cache, the token and the session link are global and are reset along with them.
 */
#include "pages/lists/addpanelstate.h"
#include "pages/lists/mylistsstate.h"
#include "pages/lists/publiclistpager.h"
#include "pages/lists/publiclistsstate.h"
#include "pages/lists/userliststate.h"

#include "core/base/appinfo.h"
#include "core/base/tasks.h"
#include "core/net/request.h"
#include "core/query/querycache.h"
#include "support/metatypes.h"
#include "support/waits.h"
#include "ui/toastcontroller.h"

#include "support/answeringdialogs.h"
#include "support/fakeservice.h"
#include "support/pagetestutil.h"
#include "support/testutil.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace velmora;
using velmora::testing::FakeRequest;
using velmora::testing::FakeResponse;
using velmora::testing::FakeService;
using velmora::testing::lastToast;

namespace {

// Maps a missing request to "(none)", so a compare against an expected body fails with readable
// text instead of dereferencing null.
QString bodyOf(const FakeRequest *request)
{
    return request ? QString::fromUtf8(request->body) : QStringLiteral("(none)");
}

// Reduces list cards to their ids in shown order, so one compare covers membership and order
// together. A card without an "id" comes out as 0, since an invalid QVariant converts to 0.
QList<qint64> idsOf(const QVariantList &lists)
{
    QList<qint64> out;
    for (const QVariant &v : lists)
        out.append(v.toMap().value("id").toLongLong());
    return out;
}

} // namespace

// Qt Test runs the private slots in declaration order, with init() and cleanup() around each data
// row as well as around each plain test. A slot ending in _data fills the table for the test of
// the same name. The helpers are not slots, because Qt Test would otherwise run them as tests.
class TestListsPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void headerLine_data();
    void headerLine();
    void listAnswers_data();
    void listAnswers();
    void ownerTest_data();
    void ownerTest();
    void guestSaveTapReloads();
    void removeSendsAtOnceAndReloads();
    void searchWaitsForThePause();
    void olderSearchAnswersAreDropped();
    void addFromThePanel();
    void addsOfSeveralTitlesAllSend();
    void pagingFollowsTotalPages_data();
    void pagingFollowsTotalPages();
    void savedViewWithAndWithoutItsRoute();
    void toggleIsAGuestNoOp();
    void togglePatchesBothPagers();
    void signInChangesReload();
    void deleteAsksFirst();

private:
    // The link's route lookup uses this same mapping, so a path counted here is the path a state
    // asked for: "user-lists" becomes "/lists/user-lists".
    QString path(const QString &key) const { return QStringLiteral("/lists/") + key; }
    // Answers "all-public-lists" and "saved-public-lists" with these lists.
    void serveLists(const char *publicJson, const char *savedJson);
    void signInAs(bool in);

    std::unique_ptr<FakeService> service;
    // Its callbacks capture the test object and read the fields below when called. A test can
    // therefore change the session after a state was made.
    std::unique_ptr<SessionLink> link;
    bool loggedIn = true;
    // Goes up with each signInAs(), so a state can tell one session from the next even when the
    // signed-in flag is the same.
    int authVersion = 1;
    // Route keys that the link reports as absent, for features the service does not offer.
    QStringList missingRoutes;
    // The id of the signed-in user as UserListState sees it. It is kept apart from loggedIn so
    // that a session without an id, or an id without a session, can be set up.
    std::optional<qint64> viewer = 42;
};

#ifndef Q_MOC_RUN
// These settings are static and hold for the whole run. The short search delay keeps the debounce
// test quick, and the viewerId callback reads the field at each call, so ownerTest can swap the
// viewer per row.
void TestListsPages::initTestCase()
{
    setSigningKey(velmora::testing::testKey);
    ListTiming::searchDelayMs = 30;
    UserListState::viewerId = [this] { return viewer; };
}

void TestListsPages::init()
{
    service = std::make_unique<FakeService>();
    QVERIFY(service->listen());
    service->setSigningKey(velmora::testing::testKey);
    link = std::make_unique<SessionLink>();
    loggedIn = true;
    authVersion = 1;
    viewer = 42;
    missingRoutes.clear();
    authToken = QStringLiteral("token-1");
    link->isLoggedIn = [this] { return loggedIn; };
    link->authVersion = [this] { return authVersion; };
    // An absent key gives nullopt rather than an empty address; savedViewWithAndWithoutItsRoute
    // depends on that to switch off the saved endpoint.
    link->route = [this](const QString &key) -> std::optional<QString> {
        if (missingRoutes.contains(key))
            return std::nullopt;
        return service->url(path(key));
    };
    // The global is a plain pointer into the link owned here, so cleanup() has to clear it before
    // the link goes.
    sessionLink = link.get();
    // The cache outlives a test. An answer left from an earlier one could stand in for a request
    // that the next test means to count.
    QueryCache::clear();
    toast().clear();
}

void TestListsPages::cleanup()
{
    // Problems the fake service recorded fail the test here, even if the test's own compares
    // passed. This has to come before the service is reset.
    QVERIFY2(service->problems().isEmpty(), qPrintable(service->problems().join('\n')));
    sessionLink = nullptr;
    authToken.clear();
    link.reset();
    service.reset();
}

// Both values change before notify(), because listeners read them back through the link's
// callbacks while they react.
void TestListsPages::signInAs(bool in)
{
    loggedIn = in;
    ++authVersion;
    link->notify();
}

void TestListsPages::serveLists(const char *publicJson, const char *savedJson)
{
    service->routeJson(path("all-public-lists"), Json::parse(publicJson));
    service->routeJson(path("saved-public-lists"), Json::parse(savedJson));
}

// A missing owner and an empty owner name differ: nullopt drops the owner part, while an empty
// string keeps it and leaves a trailing space. A save count of 0 drops the saves part, but a title
// count of 0 is still written.
void TestListsPages::headerLine_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<std::optional<QString>>("owner");
    QTest::addColumn<qint64>("saves");
    QTest::addColumn<QString>("line");
    QTest::newRow("count only") << qint64(3) << std::optional<QString>() << qint64(0) << QStringLiteral("3 عنوان");
    QTest::newRow("owner and saves") << qint64(3) << std::optional<QString>(QStringLiteral("مریم")) << qint64(5)
                                     << QStringLiteral("3 عنوان · ساخته مریم · 5 ذخیره");
    QTest::newRow("empty owner name") << qint64(0) << std::optional<QString>(QString()) << qint64(0)
                                      << QStringLiteral("0 عنوان · ساخته ");
}

void TestListsPages::headerLine()
{
    QFETCH(qint64, count);
    QFETCH(std::optional<QString>, owner);
    QFETCH(qint64, saves);
    QFETCH(QString, line);
    QCOMPARE(listHeaderLine(count, owner, saves), line);
}

// "text" is the message for a refused row and the header line for a ready one; for the failed row
// it is not compared. A refusal arrives with status 200 and "error" set, so the body decides
// there, whereas a 500 gives Failed.
void TestListsPages::listAnswers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("text");

    QTest::newRow("refused without a message")
        << QByteArray(R"({"error":true})") << 200 << int(UserListState::Refused) << QStringLiteral("لیست پیدا نشد");
    QTest::newRow("refused with one") << QByteArray(R"({"error":true,"message":"خصوصی است"})") << 200
                                      << int(UserListState::Refused) << QStringLiteral("خصوصی است");
    QTest::newRow("failed") << QByteArray("{}") << 500 << int(UserListState::Failed) << QString();
    QTest::newRow("no count: the posts counted")
        << QByteArray(R"({"title":"T","posts":[{"id":1},{"id":2}],"save_count":0})") << 200 << int(UserListState::Ready)
        << QStringLiteral("2 عنوان");
    // The count is a string here and disagrees with the empty posts array. The header shows 9, so
    // a given count wins over counting the posts.
    QTest::newRow("count, owner and saves")
        << QByteArray(R"({"title":"T","count":"9","owner":"علی","save_count":2,"posts":[]})") << 200
        << int(UserListState::Ready) << QStringLiteral("9 عنوان · ساخته علی · 2 ذخیره");
}

// Setting the id is enough to start the load. Loading is compared before the event loop runs, so
// it must be set inside setListId().
void TestListsPages::listAnswers()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, status);
    QFETCH(int, shown);
    QFETCH(QString, text);
    service->routeJson(path("public-list-posts"), Json::parse(answer.toStdString()), status);
    UserListState view;
    view.setListId(5);
    QCOMPARE(view.status(), UserListState::Loading);
    QTRY_VERIFY(view.status() != UserListState::Loading);
    QCOMPARE(int(view.status()), shown);
    QCOMPARE(bodyOf(service->lastRequest(path("public-list-posts"))), QStringLiteral(R"({"list_id":5})"));
    if (shown == UserListState::Refused)
        QCOMPARE(view.message(), text);
    if (shown == UserListState::Ready)
        QCOMPARE(view.headerLine(), text);
}

// Ownership needs three things together: a signed-in session, a known viewer id and an owner_id
// equal to it. The service may send owner_id as a string, so "42" has to match the number 42. Each
// row after the first takes away or changes one of these.
void TestListsPages::ownerTest_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<std::optional<qint64>>("viewerId");
    QTest::addColumn<bool>("owner");
    const QByteArray own = R"({"owner_id":"42","posts":[]})";
    QTest::newRow("the owner") << own << true << std::optional<qint64>(42) << true;
    QTest::newRow("another user") << own << true << std::optional<qint64>(7) << false;
    QTest::newRow("no owner_id") << QByteArray(R"({"posts":[]})") << true << std::optional<qint64>(42) << false;
    QTest::newRow("user without an id") << own << true << std::optional<qint64>() << false;
    QTest::newRow("signed out") << own << false << std::optional<qint64>(42) << false;
}

void TestListsPages::ownerTest()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, signedIn);
    QFETCH(std::optional<qint64>, viewerId);
    QFETCH(bool, owner);
    // Set before the state is made, so that its first load already sees this session.
    loggedIn = signedIn;
    viewer = viewerId;
    service->routeJson(path("public-list-posts"), Json::parse(answer.toStdString()));
    UserListState view;
    view.setListId(5);
    QTRY_COMPARE(view.status(), UserListState::Ready);
    QCOMPARE(view.isOwner(), owner);
}

// A guest's tap sends no save request but still reloads the list, which makes two loads: one from
// setListId() and one from the tap.
void TestListsPages::guestSaveTapReloads()
{
    loggedIn = false;
    service->routeJson(path("public-list-posts"), Json::parse(R"({"is_saved":false,"posts":[]})"));
    UserListState view;
    view.setListId(5);
    QTRY_COMPARE(view.status(), UserListState::Ready);
    QVERIFY(!view.isOwner());
    auto task = view.toggleSaved();
    velmora::waitFor(std::move(task));
    QCOMPARE(lastToast(), QStringLiteral("برای ذخیره لیست ابتدا وارد شوید"));
    QCOMPARE(service->requestCount(path("save-public-list")), 0);
    // The page loads again through the spinner.
    QCOMPARE(view.status(), UserListState::Loading);
    QTRY_COMPARE(view.status(), UserListState::Ready);
    QCOMPARE(service->requestCount(path("public-list-posts")), 2);
}

// removePost() sends without asking for confirmation, unlike the removal of a whole list in
// deleteAsksFirst(). The reload happens even though the service refused, so the page ends up
// showing the service's state.
void TestListsPages::removeSendsAtOnceAndReloads()
{
    service->routeJson(path("public-list-posts"), Json::parse(R"({"owner_id":42,"posts":[{"id":8}]})"));
    service->routeJson(path("remove-post-from-list"), Json::parse(R"({"error":true,"message":"نشد"})"));
    UserListState view;
    view.setListId(5);
    QTRY_COMPARE(view.status(), UserListState::Ready);
    QVERIFY(view.isOwner());
    QCOMPARE(view.postIds(), QVariantList{qint64(8)});
    auto task = view.removePost(8);
    velmora::waitFor(std::move(task));
    QCOMPARE(bodyOf(service->lastRequest(path("remove-post-from-list"))),
             QStringLiteral(R"({"list_id":5,"post_id":8})"));
    // A refusal shows the service's word and the list is loaded again.
    QCOMPARE(lastToast(), QStringLiteral("نشد"));
    QTRY_COMPARE(view.status(), UserListState::Ready);
    QCOMPARE(service->requestCount(path("public-list-posts")), 2);
}

// sequence() counts searches that got past the delay, not keystrokes. One letter raises it to 1
// yet sends nothing and does not count as "no results".
void TestListsPages::searchWaitsForThePause()
{
    service->routeJson(path("search-posts-for-list"), Json::parse(R"({"posts":[]})"));
    AddPanelState panel;
    panel.edit(QStringLiteral("a"));
    QTRY_COMPARE(panel.sequence(), 1);
    QCOMPARE(panel.query(), QStringLiteral("a"));
    QVERIFY(!panel.loading());
    QVERIFY(!panel.noResults());
    QCOMPARE(service->requestCount(path("search-posts-for-list")), 0);

    // Both edits happen without the event loop running in between, so the delay cannot end after
    // the first. One search follows, sequence 2 rather than 3, and its query is trimmed to "abc".
    panel.edit(QStringLiteral("ab"));
    panel.edit(QStringLiteral(" abc "));
    QTRY_VERIFY(panel.noResults());
    QCOMPARE(panel.sequence(), 2);
    QCOMPARE(service->requestCount(path("search-posts-for-list")), 1);
    QCOMPARE(bodyOf(service->lastRequest(path("search-posts-for-list"))),
             QStringLiteral(R"({"query":"abc","page":1,"per_page":12})"));
}

void TestListsPages::olderSearchAnswersAreDropped()
{
    // The answer depends on the query: "old" gives id 1 after 150 ms, anything else gives id 2 at
    // once. The older answer thus arrives last, which is the order that could overwrite newer
    // results.
    service->route(path("search-posts-for-list"), [](const FakeRequest &r) {
        const bool slow = r.json().value("query", "") == "old";
        FakeResponse out = FakeResponse::json(
            Json{{"posts", Json::array({Json{{"id", slow ? 1 : 2}, {"title", slow ? "Old" : "New"}}})}});
        out.headDelay = std::chrono::milliseconds(slow ? 150 : 0);
        return out;
    });
    AddPanelState panel;
    // Id 2 is already in the list, so the newer result has to come back flagged with inList.
    panel.setExistingIds({qint64(2)});
    auto older = panel.search(QStringLiteral("old"));
    auto newer = panel.search(QStringLiteral("new"));
    velmora::waitFor(std::move(newer));
    // Waiting for the older search as well gives its late answer the chance to do harm before the
    // results are checked.
    velmora::waitFor(std::move(older));
    QCOMPARE(panel.results().size(), 1);
    const QVariantMap shown = panel.results().first().toMap();
    QCOMPARE(shown.value("id").toLongLong(), 2);
    QCOMPARE(shown.value("inList").toBool(), true);
    QVERIFY(!panel.loading());

    // Also when the newer search sent nothing.
    auto slow = panel.search(QStringLiteral("old"));
    // One letter is too short to send, but it still has to outdate the search on its way.
    // Otherwise the late "old" answer would fill a panel whose query has moved on.
    auto blank = panel.search(QStringLiteral("x"));
    velmora::waitFor(std::move(blank));
    velmora::waitFor(std::move(slow));
    QVERIFY(panel.results().isEmpty());
    QVERIFY(!panel.loading());
    QVERIFY(!panel.noResults());
}

void TestListsPages::addFromThePanel()
{
    service->routeJson(path("add-post-to-list"), Json::parse(R"({"error":true})"));
    QueryCache::clear();
    AddPanelState panel;
    panel.setListId(5);
    // The spy counts the signal that tells the page to reload. It goes up for a 200 answer even
    // with "error" set, and stays put on the 500 below.
    QSignalSpy changed(&panel, &AddPanelState::listChanged);
    auto task = panel.addPost(8);
    velmora::waitFor(std::move(task));
    QCOMPARE(bodyOf(service->lastRequest(path("add-post-to-list"))), QStringLiteral(R"({"list_id":5,"post_id":8})"));
    // "error" is not read: the page reloads, but a refusal is not toasted as a success.
    QCOMPARE(lastToast(), defaultErrorText);
    QCOMPARE(changed.count(), 1);

    service->routeJson(path("add-post-to-list"), Json::object(), 500);
    auto failed = panel.addPost(8);
    velmora::waitFor(std::move(failed));
    QCOMPARE(changed.count(), 1);
}

// The adds must not cancel or swallow one another: two overlapping calls give two requests and two
// listChanged signals, with post 9 as the last one sent.
void TestListsPages::addsOfSeveralTitlesAllSend()
{
    service->routeJson(path("add-post-to-list"), Json::object());
    QueryCache::clear();
    // Held by pointer so that the panel can be destroyed below while an add is still running.
    auto panel = std::make_unique<AddPanelState>();
    panel->setListId(5);
    QSignalSpy changed(panel.get(), &AddPanelState::listChanged);
    // A second title is added while the first is on its way.
    auto first = panel->addPost(8);
    auto second = panel->addPost(9);
    velmora::waitFor(std::move(first));
    velmora::waitFor(std::move(second));
    QCOMPARE(service->requestCount(path("add-post-to-list")), 2);
    QCOMPARE(bodyOf(service->lastRequest(path("add-post-to-list"))), QStringLiteral(R"({"list_id":5,"post_id":9})"));
    QCOMPARE(changed.count(), 2);

    // The service's word still shows when the panel closed meanwhile.
    toast().clear();
    auto closing = panel->addPost(10);
    // The task outlives the panel here, so after the answer it may not touch the panel's members;
    // the toast is global and can still be shown.
    panel.reset();
    velmora::waitFor(std::move(closing));
    QCOMPARE(service->requestCount(path("add-post-to-list")), 3);
    QCOMPARE(lastToast(), QStringLiteral("اضافه شد"));
}

// A missing total_pages means there is no further page. The string "3" is read as a number, so
// page 1 of 3 reports more.
void TestListsPages::pagingFollowsTotalPages_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("more");
    QTest::newRow("total_pages 1") << QByteArray(R"({"lists":[{"id":1}],"total_pages":1})") << false;
    QTest::newRow("total_pages absent") << QByteArray(R"({"lists":[{"id":1}]})") << false;
    QTest::newRow("total_pages 3") << QByteArray(R"({"lists":[{"id":1}],"total_pages":"3"})") << true;
}

// Calls the fetch function directly, without a pager around it, so hasMore is seen exactly as
// derived from one answer.
void TestListsPages::pagingFollowsTotalPages()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, more);
    service->routeJson(path("all-public-lists"), Json::parse(answer.toStdString()));
    auto task = fetchListsPage(link.get(), QStringLiteral("all-public-lists"), 1);
    const PageResult page = velmora::waitFor(std::move(task));
    QCOMPARE(page.hasMore, more);
    QCOMPARE(page.items.size(), size_t(1));
    QCOMPARE(bodyOf(service->lastRequest(path("all-public-lists"))), QStringLiteral(R"({"page":1,"per_page":24})"));
}

// With its route present, the saved view shows the saved endpoint's own pages. Without it, the
// state falls back to the public lists and filters them by is_saved, where both true and 1 count:
// lists 1 and 3 of 1, 2 and 3. That filtered view reports no paging.
void TestListsPages::savedViewWithAndWithoutItsRoute()
{
    serveLists(R"({"lists":[{"id":1,"is_saved":true},{"id":2},{"id":3,"is_saved":1}]})",
               R"({"lists":[{"id":7,"is_saved":true}]})");
    {
        PublicListsState lists;
        lists.setSavedOnly(true);
        lists.start();
        QCOMPARE(lists.view(), PublicListsState::SavedView);
        QTRY_COMPARE(idsOf(lists.shown()), QList<qint64>{7});
        QVERIFY(lists.pages());
        // Signed out, the saved view asks to sign in.
        signInAs(false);
        QCOMPARE(lists.view(), PublicListsState::SavedSignedOut);
        QVERIFY(lists.shown().isEmpty());
    }
    signInAs(true);
    missingRoutes = {QStringLiteral("saved-public-lists")};
    // Taken as a base because the first part has already asked this path. The final compare shows
    // that the fallback added nothing to it.
    const int savedAsked = service->requestCount(path("saved-public-lists"));
    PublicListsState lists;
    lists.setSavedOnly(true);
    lists.start();
    QCOMPARE(lists.view(), PublicListsState::PublicView);
    QTRY_COMPARE(idsOf(lists.shown()), (QList<qint64>{1, 3}));
    QVERIFY(!lists.pages());
    // Dropping the filter needs no new load: the full list is compared at once, without waiting.
    lists.setSavedOnly(false);
    QCOMPARE(idsOf(lists.shown()), (QList<qint64>{1, 2, 3}));
    QCOMPARE(service->requestCount(path("saved-public-lists")), savedAsked);

    // No saved list among them.
    service->routeJson(path("all-public-lists"), Json::parse(R"({"lists":[{"id":2}]})"));
    PublicListsState none;
    none.setSavedOnly(true);
    none.start();
    QTRY_VERIFY(!none.initialLoading());
    QVERIFY(none.shown().isEmpty());
    QCOMPARE(none.emptyText(), QStringLiteral("هنوز لیستی ذخیره نکرده‌اید"));
}

// A guest's toggle shows the sign-in toast and leaves the card as it was. The card carries
// save_count 3, so an optimistic change that was not undone would show up as 4.
void TestListsPages::toggleIsAGuestNoOp()
{
    loggedIn = false;
    serveLists(R"({"lists":[{"id":1,"save_count":3}]})", R"({"lists":[]})");
    PublicListsState lists;
    lists.start();
    QTRY_COMPARE(lists.shown().size(), 1);
    auto task = lists.toggleList(1);
    velmora::waitFor(std::move(task));
    QCOMPARE(lastToast(), QStringLiteral("برای ذخیره لیست ابتدا وارد شوید"));
    QCOMPARE(lists.shown().first().toMap().value("saveCount").toLongLong(), 3);
    QCOMPARE(lists.shown().first().toMap().value("isSaved").toBool(), false);
}

// List 1 is in both pagers, list 2 in the public one and list 5 in the saved one. Unsaving 1 must
// reach both copies; saving 2 must leave the saved pager alone until it resets.
void TestListsPages::togglePatchesBothPagers()
{
    serveLists(R"({"lists":[{"id":1,"is_saved":true,"save_count":4},{"id":2,"save_count":0}]})",
               R"({"lists":[{"id":1,"is_saved":true,"save_count":4},{"id":5,"is_saved":true}]})");
    service->routeJson(path("unsave-public-list"), Json::parse(R"({"save_count":3})"));
    service->routeJson(path("save-public-list"), Json::parse(R"({"save_count":1})"));
    PublicListsState lists;
    lists.setSavedOnly(true);
    lists.start();
    QTRY_COMPARE(idsOf(lists.shown()), (QList<qint64>{1, 5}));
    // Both pagers load although one is shown. The public one has to be filled before the toggle,
    // or there would be no card to patch.
    QTRY_VERIFY(lists.publicPager()->count() == 2);

    // Unsaving in the saved view removes the card and patches the public one.
    auto unsave = lists.toggleList(1);
    velmora::waitFor(std::move(unsave));
    QCOMPARE(bodyOf(service->lastRequest(path("unsave-public-list"))), QStringLiteral(R"({"list_id":1})"));
    QCOMPARE(idsOf(lists.shown()), QList<qint64>{5});
    lists.setSavedOnly(false);
    // Switching back to public mode asks for nothing.
    QCOMPARE(service->requestCount(path("all-public-lists")), 1);
    QVariantMap first = lists.shown().first().toMap();
    QCOMPARE(first.value("isSaved").toBool(), false);
    // The count comes from the unsave answer, 4 to 3 here, and survives the switch of view because
    // the public pager was patched in place.
    QCOMPARE(first.value("saveCount").toLongLong(), 3);

    // Saving in the public view turns it saved with the answer's count; the
    // saved pager gets it on its next reset only.
    auto save = lists.toggleList(2);
    velmora::waitFor(std::move(save));
    const QVariantMap second = lists.shown().at(1).toMap();
    QCOMPARE(second.value("isSaved").toBool(), true);
    QCOMPARE(second.value("saveCount").toLongLong(), 1);
    // Only list 5 is left in it: list 1 was removed and list 2 has not been added.
    QCOMPARE(lists.savedPager()->count(), 1);
}

// Follows the request counts through session changes. The public lists load at start, after
// sign-out and after sign-in (1, 2, 3), while the saved ones are first asked for once the user is
// signed in and in the saved view.
void TestListsPages::signInChangesReload()
{
    serveLists(R"({"lists":[{"id":1}]})", R"({"lists":[{"id":7}]})");
    PublicListsState lists;
    lists.start();
    QTRY_COMPARE(service->requestCount(path("all-public-lists")), 1);
    // The count above shows that the request arrived, not that it was answered. Waiting for the
    // load to end keeps the sign-out from overlapping it.
    QTRY_VERIFY(!lists.initialLoading());
    QCOMPARE(service->requestCount(path("saved-public-lists")), 0);

    signInAs(false);
    QTRY_COMPARE(service->requestCount(path("all-public-lists")), 2);
    QCOMPARE(bodyOf(service->lastRequest(path("all-public-lists"))), QStringLiteral(R"({"page":1,"per_page":24})"));
    QCOMPARE(service->requestCount(path("saved-public-lists")), 0);

    lists.setSavedOnly(true);
    QCOMPARE(lists.view(), PublicListsState::SavedSignedOut);
    signInAs(true);
    QTRY_COMPARE(service->requestCount(path("all-public-lists")), 3);
    QTRY_COMPARE(service->requestCount(path("saved-public-lists")), 1);
    QTRY_COMPARE(idsOf(lists.shown()), QList<qint64>{7});

    // The own lists follow too: signed out they ask nothing.
    service->routeJson(path("user-lists"), Json::parse(R"({"lists":[{"id":3,"title":"من"}]})"));
    MyListsState mine;
    mine.start();
    QTRY_COMPARE(mine.status(), MyListsState::Ready);
    QCOMPARE(idsOf(mine.lists()), QList<qint64>{3});
    signInAs(false);
    QVERIFY(!mine.signedIn());
    QVERIFY(mine.lists().isEmpty());
    signInAs(true);
    // Loading is already set when signInAs() returns, because notify() reaches the state
    // synchronously. The total of two requests then shows that signing out asked for nothing.
    QCOMPARE(mine.status(), MyListsState::Loading);
    QTRY_COMPARE(mine.status(), MyListsState::Ready);
    QCOMPARE(service->requestCount(path("user-lists")), 2);
}

void TestListsPages::deleteAsksFirst()
{
    velmora::testing::AnsweringDialogs dialogs;
    service->routeJson(path("user-lists"), Json::parse(R"({"lists":[{"id":3,"title":"من"}]})"));
    service->routeJson(path("delete-user-list"), Json::object());
    MyListsState mine;
    mine.start();
    QTRY_COMPARE(mine.status(), MyListsState::Ready);

    dialogs.confirmAnswers = {false};
    auto cancelled = mine.removeList(3, QStringLiteral("من"));
    velmora::waitFor(std::move(cancelled));
    QCOMPARE(dialogs.questions.size(), 1);
    QCOMPARE(dialogs.questions.first().title, QStringLiteral("لیست «من» حذف شود؟"));
    QCOMPARE(dialogs.questions.first().confirmLabel, QStringLiteral("حذف"));
    QCOMPARE(service->requestCount(path("delete-user-list")), 0);

    // Set again because this removal asks its own question and needs its own answer.
    dialogs.confirmAnswers = {true};
    auto confirmed = mine.removeList(3, QStringLiteral("من"));
    velmora::waitFor(std::move(confirmed));
    QCOMPARE(bodyOf(service->lastRequest(path("delete-user-list"))), QStringLiteral(R"({"list_id":3})"));
    QCOMPARE(lastToast(), QStringLiteral("لیست حذف شد"));
    // The own lists load again, through the spinner.
    QCOMPARE(mine.status(), MyListsState::Loading);
    QTRY_COMPARE(mine.status(), MyListsState::Ready);
    QCOMPARE(service->requestCount(path("user-lists")), 2);
}
#endif

// Runs the tests under a QCoreApplication, so the states have an event loop but no window system
// is needed.
QTEST_GUILESS_MAIN(TestListsPages)
#include "tst_listspages.moc"
