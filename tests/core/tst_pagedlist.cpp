/*
 * Exercises a paged list model without a network: the list asks for pages through a callback, and
 * the test decides when and how each request ends. A test starts loadMore() or reset() with
 * spawn(), which leaves a coroutine waiting in the queue of the Pages object, then answers or
 * fails the oldest entry and lets the event loop carry the outcome back to the list. Requests
 * therefore stay open as long as a test needs, which makes overlapping and stale requests
 * repeatable. The last test feeds a PostList one JSON object at a time and reads it back through
 * the model roles.
 */
#include "core/base/errors.h"
#include "core/base/tasks.h"
#include "core/query/pagedlist.h"
#include "core/query/postlist.h"
#include "support/waits.h"

#include <QAbstractItemModelTester>
#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>

#include <deque>

using namespace velmora;

namespace {

// Page requests that wait until the test answers them, oldest first.
class Pages : public QObject
{
    Q_OBJECT
public:
    // Held jointly by the queue and the waiting coroutine, because takeFirst() drops the queue's
    // reference before the coroutine has read the outcome.
    struct Pending
    {
        int page;
        std::optional<PageResult> result;
        bool fail = false;
        bool answered = false;
    };
    std::deque<std::shared_ptr<Pending>> pending;
    // Page numbers in the order they were requested. Entries stay after the answer, so a retry
    // shows up as a repeated number.
    QList<int> asked;

    // The callback keeps a bare pointer to this object, so Pages has to outlive the list. The
    // tests declare it first, and it is destroyed last.
    PagedList::FetchPage fetcher()
    {
        return [this](int page) { return run(this, page); };
    }

    // Needs a pending request, since takeFirst() reads the front of the queue unchecked. The
    // outcome is stored before the signal goes out, so a woken coroutine finds it complete.
    void answer(PageResult result)
    {
        auto p = takeFirst();
        p->result = std::move(result);
        p->answered = true;
        emit answered();
    }
    void fail()
    {
        auto p = takeFirst();
        p->fail = true;
        p->answered = true;
        emit answered();
    }

signals:
    void answered();

private:
    std::shared_ptr<Pending> takeFirst()
    {
        auto p = pending.front();
        pending.pop_front();
        return p;
    }

    // A static function with parameters rather than a coroutine lambda: parameters are copied into
    // the coroutine frame, while captures would live in the lambda object and could be gone after
    // a suspension.
    static QCoro::Task<PageResult> run(Pages *pages, int page)
    {
        pages->asked.append(page);
        auto p = std::make_shared<Pending>();
        p->page = page;
        pages->pending.push_back(p);
        // One signal serves every waiting request, so waking up does not mean this one was
        // answered. With pages 2 and 1 pending, answering page 2 wakes both; page 1 finds its own
        // flag still false and waits again.
        while (!p->answered) {
            auto signal = qCoro(pages, &Pages::answered);
            co_await std::move(signal);
        }
        // The text "down" is what flagsNotifyOnTheirOwnSignals() expects in the list's error
        // property.
        if (p->fail)
            throw HttpError(500, QStringLiteral("down"));
        co_return std::move(*p->result);
    }
};

// Builds items that carry nothing but an ID. Leaving out the total gives an empty optional, which
// stands for an answer that reports none.
PageResult pageOf(std::initializer_list<int> ids, bool hasMore, std::optional<qint64> total = {})
{
    PageResult r;
    for (int id : ids)
        r.items.push_back(Json{{"ID", id}});
    r.hasMore = hasMore;
    r.total = total;
    return r;
}

// Keeps the list order, so comparing the result checks the order of the rows as well as their
// presence.
QList<qint64> idsOf(const PagedList &list)
{
    QList<qint64> out;
    for (const Json &item : list.items())
        out.append(item["ID"].get<qint64>());
    return out;
}

} // namespace

class TestPagedList : public QObject
{
    Q_OBJECT

private slots:
    void loadsPageAfterPage();
    void failureKeepsPageForRetry();
    void resetDropsStalePage_data();
    void resetDropsStalePage();
    void removeWhereLowersTotal_data();
    void removeWhereLowersTotal();
    void flagsNotifyOnTheirOwnSignals();
    void postRoles_data();
    void postRoles();
};

void TestPagedList::loadsPageAfterPage()
{
    Pages pages;
    PagedList list(pages.fetcher());
    // Watches the model's signals from here on and turns an inconsistent row insertion or removal
    // into a test failure.
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(pages.asked.isEmpty()); // a new list requests nothing

    spawn(list.loadMore());
    // Checked without running the event loop: the request has to be under way by the time spawn()
    // returns.
    QVERIFY(list.loading());
    QVERIFY(list.initialLoading());
    spawn(list.loadMore()); // nothing while a request runs
    QCOMPARE(pages.asked, QList<int>{1});
    pages.answer(pageOf({1, 2}, true, 5));
    // The answer reaches the list through the event loop, which QTRY_VERIFY keeps running while it
    // polls.
    QTRY_VERIFY(!list.loading());
    QCOMPARE(list.page(), 1);
    QCOMPARE(list.total(), std::optional<qint64>(5));

    spawn(list.loadMore());
    pages.answer(pageOf({3, 4, 5}, false)); // no total: the old one stays
    QTRY_VERIFY(!list.loading());
    QCOMPARE(idsOf(list), (QList<qint64>{1, 2, 3, 4, 5}));
    QCOMPARE(list.total(), std::optional<qint64>(5));
    QVERIFY(!list.hasMore());

    spawn(list.loadMore()); // exhausted: nothing
    QCOMPARE(pages.asked, (QList<int>{1, 2}));
    // Row 4 is the fifth item, the last one of the second page, so the rows of both pages share
    // one index range.
    QCOMPARE(list.data(list.index(4), PagedList::ItemIdRole).toLongLong(), 5);
}

void TestPagedList::failureKeepsPageForRetry()
{
    Pages pages;
    PagedList list(pages.fetcher());
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    spawn(list.loadMore());
    pages.answer(pageOf({1}, true));
    QTRY_VERIFY(!list.loading());

    spawn(list.loadMore());
    pages.fail();
    QTRY_VERIFY(!list.loading());
    QVERIFY(list.hasError());
    QVERIFY(list.hasMore());
    // The page number counts loaded pages. It stays at 1 after the failure, which is why the retry
    // asks for page 2 again and the requests read 1, 2, 2.
    QCOMPARE(list.page(), 1);
    QCOMPARE(list.count(), 1);

    spawn(list.loadMore());
    QVERIFY(!list.hasError()); // cleared when the retry starts
    QCOMPARE(pages.asked, (QList<int>{1, 2, 2}));
    pages.answer(pageOf({2}, false));
    QTRY_VERIFY(!list.loading());
    QCOMPARE(idsOf(list), (QList<qint64>{1, 2}));
}

void TestPagedList::resetDropsStalePage_data()
{
    QTest::addColumn<bool>("staleFails");
    QTest::newRow("stale answer") << false;
    QTest::newRow("stale failure") << true;
}

// A reset while page 2 is under way leaves two open requests: the stale one at the front of the
// queue and the reset's page 1 behind it. Whatever the stale one brings must not touch the list.
void TestPagedList::resetDropsStalePage()
{
    QFETCH(bool, staleFails);
    Pages pages;
    PagedList list(pages.fetcher());
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    spawn(list.loadMore());
    pages.answer(pageOf({1, 2}, true, 10));
    QTRY_VERIFY(!list.loading());

    spawn(list.loadMore()); // page 2 runs ...
    spawn(list.reset()); // ... when the list is reset
    QCOMPARE(list.generation(), 1);
    QCOMPARE(list.count(), 0);
    QVERIFY(list.loading()); // the reset's own request
    QCOMPARE(pages.asked, (QList<int>{1, 2, 1}));

    // Both branches take the oldest entry, which is the stale page 2. The reset's request stays
    // pending.
    if (staleFails)
        pages.fail();
    else
        pages.answer(pageOf({98, 99}, true, 10));
    // The expected outcome is that nothing changes, so there is no condition to poll for. One pass
    // of the event loop gives the stale outcome its chance to arrive before the checks.
    QTest::qWait(0);
    QVERIFY(list.loading());
    QVERIFY(!list.hasError());
    QCOMPARE(list.count(), 0);
    QCOMPARE(list.page(), 0);

    pages.answer(pageOf({7}, false, 1));
    QTRY_VERIFY(!list.loading());
    QCOMPARE(idsOf(list), QList<qint64>{7});
    QCOMPARE(list.page(), 1);
    // The new total of 1 replaces the 10 reported before the reset.
    QCOMPARE(list.total(), std::optional<qint64>(1));
}

void TestPagedList::removeWhereLowersTotal_data()
{
    QTest::addColumn<std::optional<qint64>>("total");
    QTest::addColumn<std::optional<qint64>>("after");
    // Two of the five loaded items match the predicate, so 31 becomes 29. An unknown total has to
    // stay unknown instead of turning into a number.
    QTest::newRow("known total") << std::optional<qint64>(31) << std::optional<qint64>(29);
    QTest::newRow("no total") << std::optional<qint64>() << std::optional<qint64>();
}

void TestPagedList::removeWhereLowersTotal()
{
    QFETCH(std::optional<qint64>, total);
    QFETCH(std::optional<qint64>, after);
    Pages pages;
    PagedList list(pages.fetcher());
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    spawn(list.loadMore());
    pages.answer(pageOf({1, 2, 3, 4, 5}, true, total));
    QTRY_VERIFY(!list.loading());
    // The matches are not adjacent, one in the middle and one at the end, so the removal cannot be
    // a single block of rows.
    list.removeWhere([](const Json &item) { return item["ID"] == 2 || item["ID"] == 5; });
    QCOMPARE(idsOf(list), (QList<qint64>{1, 3, 4}));
    QCOMPARE(list.total(), after);
}

void TestPagedList::flagsNotifyOnTheirOwnSignals()
{
    Pages pages;
    PagedList list(pages.fetcher());
    // The spies are attached before the first request, so their counts cover the whole life of the
    // list.
    QSignalSpy loading(&list, &PagedList::loadingChanged);
    QSignalSpy hasMore(&list, &PagedList::hasMoreChanged);
    QSignalSpy total(&list, &PagedList::totalChanged);
    QSignalSpy error(&list, &PagedList::errorChanged);
    QSignalSpy count(&list, &PagedList::countChanged);
    QSignalSpy initial(&list, &PagedList::initialLoadingChanged);
    QSignalSpy changed(&list, &PagedList::changed);

    spawn(list.loadMore());
    QCOMPARE(loading.count(), 1);
    QCOMPARE(initial.count(), 1);
    QCOMPARE(hasMore.count() + total.count() + error.count() + count.count(), 0);
    pages.answer(pageOf({1, 2}, true, 5));
    // A request changes the loading flag twice, once at its start and once at its end. The three
    // requests in this test bring the count to 2, 4 and 6.
    QTRY_COMPARE(loading.count(), 2);
    QCOMPARE(count.count(), 1);
    QCOMPARE(total.count(), 1);
    QCOMPARE(initial.count(), 2);
    QCOMPARE(hasMore.count(), 0); // still true
    QCOMPARE(error.count(), 0);
    QCOMPARE(list.property("total").toLongLong(), 5);

    spawn(list.loadMore());
    pages.fail();
    QTRY_COMPARE(loading.count(), 4);
    QCOMPARE(error.count(), 1);
    QCOMPARE(list.property("error").toString(), QStringLiteral("down"));
    // The failed page added no rows, so the count signal stays at its one emission from the first
    // page.
    QCOMPARE(count.count(), 1);
    QCOMPARE(total.count(), 1); // the same total again is no change

    spawn(list.loadMore()); // the retry clears the error
    QCOMPARE(error.count(), 2);
    QVERIFY(list.property("error").toString().isEmpty());
    pages.answer(pageOf({3}, false, 5));
    QTRY_COMPARE(loading.count(), 6);
    // The flag went from true to false once, with the last page. The failure in between left it
    // alone.
    QCOMPARE(hasMore.count(), 1);
    QCOMPARE(count.count(), 2);
    QVERIFY(changed.count() >= 6);
}

#ifndef Q_MOC_RUN
// The body is hidden from moc, which needs just the slot's declaration in the class.
void TestPagedList::postRoles_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QByteArray>("role");
    QTest::addColumn<QVariant>("value");
    // The expected type matters too: an ID sent as text has to come out as a double, and a missing
    // one as 0.0.
    QTest::newRow("id as text") << QByteArray(R"({"ID":"123"})") << QByteArray("postId") << QVariant(123.0);
    QTest::newRow("no id") << QByteArray(R"({})") << QByteArray("postId") << QVariant(0.0);
    QTest::newRow("title") << QByteArray(R"({"post_title":"Dune"})") << QByteArray("postTitle")
                           << QVariant(QStringLiteral("Dune"));
    // A value of the wrong type reads as an empty string, not as an invalid QVariant.
    QTest::newRow("title of a wrong type")
        << QByteArray(R"({"post_title":["x"]})") << QByteArray("postTitle") << QVariant(QString());
    QTest::newRow("thumbnail") << QByteArray(R"({"thumbnail":"http://x/1.jpg"})") << QByteArray("thumbnail")
                               << QVariant(QStringLiteral("http://x/1.jpg"));
    QTest::newRow("no thumbnail") << QByteArray(R"({})") << QByteArray("thumbnail") << QVariant(QString());
    QTest::newRow("score") << QByteArray(R"({"imdb_score":"7.8"})") << QByteArray("imdbScore")
                           << QVariant(QStringLiteral("7.8"));
    QTest::newRow("a score worth a pill")
        << QByteArray(R"({"imdb_score":"7.8"})") << QByteArray("hasScore") << QVariant(true);
    QTest::newRow("score 0") << QByteArray(R"({"imdb_score":"0"})") << QByteArray("hasScore") << QVariant(false);
    QTest::newRow("score N/A") << QByteArray(R"({"imdb_score":"N/A"})") << QByteArray("hasScore") << QVariant(false);
    QTest::newRow("year as sent") << QByteArray(R"({"year":"2019-2023"})") << QByteArray("year")
                                  << QVariant(QStringLiteral("2019-2023"));
    QTest::newRow("dubbed as 1") << QByteArray(R"({"dubbed":1})") << QByteArray("dubbed") << QVariant(true);
    QTest::newRow("subtitle as text") << QByteArray(R"({"subtitle":"true"})") << QByteArray("subtitle")
                                      << QVariant(true);
    QTest::newRow("no subtitle") << QByteArray(R"({"subtitle":null})") << QByteArray("subtitle") << QVariant(false);
    QTest::newRow("movie name") << QByteArray(R"({"movie_name":"تلماسه"})") << QByteArray("movieName")
                                << QVariant(QStringLiteral("تلماسه"));
    QTest::newRow("update") << QByteArray(R"({"update":"قسمت 5"})") << QByteArray("update")
                            << QVariant(QStringLiteral("قسمت 5"));
    QTest::newRow("watch list") << QByteArray(R"({"in_watchlist":true})") << QByteArray("inWatchlist")
                                << QVariant(true);
}
#endif

void TestPagedList::postRoles()
{
    QFETCH(QByteArray, json);
    QFETCH(QByteArray, role);
    QFETCH(QVariant, value);
    // This coroutine has no co_await, so it reads the captured JSON during the call itself and
    // never after a suspension.
    PostList list([json](int) -> QCoro::Task<PageResult> {
        PageResult r;
        r.items.push_back(Json::parse(json.toStdString()));
        co_return r;
    });
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    spawn(list.loadMore());
    QTRY_COMPARE(list.count(), 1);
    const QHash<int, QByteArray> names = list.roleNames();
    QVERIFY(!names.values().contains("item")); // no raw object for delegates
    // Looks the role number up by its name, as a delegate would know it. The fallback of -1 marks
    // a name the model does not offer.
    const int r = names.key(role, -1);
    QVERIFY(r != -1);
    const QVariant got = list.data(list.index(0), r);
    // QVariant compares numbers across types, so an int 123 would equal 123.0. Comparing the type
    // ids first catches that difference.
    QCOMPARE(got.typeId(), value.typeId());
    QCOMPARE(got, value);
}

// Runs with a QCoreApplication and needs no display. The moc output is included below because the
// Q_OBJECT classes are defined in this source file.
QTEST_GUILESS_MAIN(TestPagedList)
#include "tst_pagedlist.moc"
