/*
 * Drives the post grid's models without a window: a PostList fetches pages, PostGridModel turns
 * its items and placeholders into cells, and GridRows groups the items into rows. The tests with
 * lists use Pages as the source, which holds a page request until the test answers or fails it, so
 * the loading state can be inspected in between. A request has to be started with loadMore(),
 * retryPage() or restart() before it can be answered. The table tests check the layout and
 * scrolling arithmetic on its own.
 */
#include "core/base/errors.h"
#include "core/base/tasks.h"
#include "core/query/postlist.h"
#include "support/waits.h"
#include "ui/gridrows.h"
#include "ui/postgrid.h"
#include "ui/shelf.h"

#include <QAbstractItemModelTester>
#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <deque>
#include <limits>

using namespace velmora;

namespace {

// Page requests that wait until the test answers them, oldest first.
class Pages : public QObject
{
    Q_OBJECT
public:
    // One request, shared by the queue and the waiting coroutine. The coroutine's own reference
    // keeps it alive after finish() has taken it off the queue.
    struct Pending
    {
        std::optional<PageResult> result;
        bool fail = false;
        bool answered = false;
    };
    std::deque<std::shared_ptr<Pending>> pending;

    // The function returned holds a bare pointer to this object, so Pages must outlive the list
    // that uses it. The tests declare it before the list, which makes it the last of the two to be
    // destroyed.
    PagedList::FetchPage fetcher()
    {
        return [this](int) { return run(this); };
    }

    // Posts get consecutive ids from firstId, so answer(31, 5, false) yields 31 to 35 and ends the
    // list. A count of 0 gives an empty page.
    void answer(int firstId, int count, bool hasMore)
    {
        PageResult r;
        for (int i = 0; i < count; ++i)
            r.items.push_back(Json{{"ID", firstId + i}, {"thumbnail", "http://x/p.png"}, {"dubbed", true}});
        r.hasMore = hasMore;
        finish([&](Pending &p) { p.result = std::move(r); });
    }
    void fail()
    {
        finish([](Pending &p) { p.fail = true; });
    }

signals:
    void answered();

private:
    template <class F>
    void finish(F f)
    {
        // There must be a pending request, since front() on an empty deque is undefined. The entry
        // leaves the queue and is marked answered before the signal goes out: a coroutine that
        // wakes then finds its flag set, and a request it starts in turn queues behind the others.
        auto p = pending.front();
        pending.pop_front();
        f(*p);
        p->answered = true;
        emit answered();
    }

    // Static, with the object passed as an argument, so that the coroutine frame keeps its own
    // copy of the pointer and does not depend on the lambda that called it.
    static QCoro::Task<PageResult> run(Pages *pages)
    {
        auto p = std::make_shared<Pending>();
        pages->pending.push_back(p);
        // The signal carries no request and wakes every coroutine waiting on it, so each checks
        // its own flag and waits again if another one was answered.
        while (!p->answered) {
            auto signal = qCoro(pages, &Pages::answered);
            co_await std::move(signal);
        }
        if (p->fail)
            throw HttpError(500, QStringLiteral("down"));
        co_return std::move(*p->result);
    }
};

// Counts backwards from the last row and stops at the first real post, so a placeholder among the
// posts would not be counted.
int placeholdersAtEnd(const PostGridModel &model)
{
    int n = 0;
    for (int row = model.rowCount() - 1; row >= 0; --row) {
        if (!model.data(model.index(row), PostGridModel::PlaceholderRole).toBool())
            break;
        ++n;
    }
    return n;
}

} // namespace

class TestPostGrid : public QObject
{
    Q_OBJECT

private slots:
    void metrics_data();
    void metrics();
    void nearEnd_data();
    void nearEnd();
    void shelfFlags_data();
    void shelfFlags();
    void shelfPageTarget_data();
    void shelfPageTarget();
    void cellsFollowTheList();
    void failedFirstPageAndEmptyList();
    void cellsReadThePosts();
    void rowsFollowTheList();
    void rowsRegroupInPlace();
    void rowsOfValues_data();
    void rowsOfValues();
};

void TestPostGrid::metrics_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("columns");
    QTest::addColumn<double>("tile");
    QTest::addColumn<double>("cell");
    // Tiles are at least 150 wide with gaps of 16 between them, and a cell is 1.5 tile widths plus
    // 48 high. At 1000 px six fit: (1000 - 5 * 16) / 6 = 153.33, and 230 + 48 = 278. Two need 2 *
    // 150 + 16 = 316.
    QTest::newRow("1000 px") << 1000.0 << 6 << 153.3333 << 278.0;
    // Below 150 px there is still one column, and its tile shrinks to the width there is.
    QTest::newRow("140 px") << 140.0 << 1 << 140.0 << 258.0;
    QTest::newRow("exactly two") << 316.0 << 2 << 150.0 << 273.0;
    QTest::newRow("no width") << 0.0 << 1 << 0.0 << 48.0;
    QTest::newRow("NaN") << std::nan("") << 1 << 0.0 << 48.0;
}

void TestPostGrid::metrics()
{
    QFETCH(double, width);
    QFETCH(int, columns);
    QFETCH(double, tile);
    QFETCH(double, cell);
    const postgrid::Metrics m = postgrid::metrics(width);
    QCOMPARE(m.columns, columns);
    QVERIFY2(std::abs(m.tileWidth - tile) < 0.001, qPrintable(QString::number(m.tileWidth)));
    QVERIFY2(std::abs(m.cellHeight - cell) < 0.001, qPrintable(QString::number(m.cellHeight)));
}

void TestPostGrid::nearEnd_data()
{
    QTest::addColumn<double>("content");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("viewport");
    QTest::addColumn<bool>("near");
    QTest::newRow("far from the end") << 3000.0 << 0.0 << 800.0 << false;
    // What is left below the viewport is content - y - viewport, here 3000 - 1500 - 800 = 700. The
    // limit is strict, so this does not yet count as near. Content shorter than the viewport
    // leaves a negative rest and counts at once; NaN never does.
    QTest::newRow("exactly 700 left") << 3000.0 << 1500.0 << 800.0 << false;
    QTest::newRow("699 left") << 3000.0 << 1501.0 << 800.0 << true;
    QTest::newRow("short content") << 500.0 << 0.0 << 800.0 << true;
    QTest::newRow("unknown") << std::nan("") << 0.0 << 800.0 << false;
}

void TestPostGrid::nearEnd()
{
    QFETCH(double, content);
    QFETCH(double, y);
    QFETCH(double, viewport);
    QFETCH(bool, near);
    QCOMPARE(postgrid::nearEnd(content, y, viewport), near);
}

void TestPostGrid::shelfFlags_data()
{
    QTest::addColumn<double>("offset");
    QTest::addColumn<double>("maxOffset");
    QTest::addColumn<bool>("back");
    QTest::addColumn<bool>("forward");
    // Back needs an offset above 4, and forward needs more than a few pixels left: at 1996.5 of
    // 2000 just 3.5 remain, so the end counts as reached. A NaN offset turns both off.
    QTest::newRow("all items fit") << 0.0 << 0.0 << false << false;
    QTest::newRow("at the start") << 0.0 << 2000.0 << false << true;
    QTest::newRow("4 px still the start") << 4.0 << 2000.0 << false << true;
    QTest::newRow("past 4 px") << 4.5 << 2000.0 << true << true;
    QTest::newRow("within 4 px of the end") << 1996.5 << 2000.0 << true << false;
    QTest::newRow("at the end") << 2000.0 << 2000.0 << true << false;
    QTest::newRow("unknown offset") << std::nan("") << 2000.0 << false << false;
}

void TestPostGrid::shelfFlags()
{
    QFETCH(double, offset);
    QFETCH(double, maxOffset);
    QFETCH(bool, back);
    QFETCH(bool, forward);
    QCOMPARE(shelf::canBack(offset), back);
    QCOMPARE(shelf::canForward(offset, maxOffset), forward);
}

void TestPostGrid::shelfPageTarget_data()
{
    QTest::addColumn<double>("offset");
    QTest::addColumn<int>("direction");
    QTest::addColumn<double>("target");
    // A page is 85 % of the shelf's width, 850 of 1000, and the target is held to the scroll
    // range: 1500 + 850 stops at 2000 and 300 - 850 stops at 0. Just the sign of the direction
    // matters, so 5 moves one page too.
    QTest::newRow("forward a page") << 0.0 << 1 << 850.0;
    QTest::newRow("forward near the end") << 1500.0 << 1 << 2000.0;
    QTest::newRow("back a page") << 1000.0 << -1 << 150.0;
    QTest::newRow("back near the start") << 300.0 << -1 << 0.0;
    QTest::newRow("any forward step is one page") << 0.0 << 5 << 850.0;
    QTest::newRow("no direction") << 700.0 << 0 << 700.0;
    QTest::newRow("unknown offset stays") << std::nan("") << 1 << std::nan("");
}

void TestPostGrid::shelfPageTarget()
{
    QFETCH(double, offset);
    QFETCH(int, direction);
    QFETCH(double, target);
    // A shelf 1000 px wide that scrolls 2000 px.
    const double got = shelf::pageTarget(offset, direction, 1000, 0, 2000);
    // NaN is not equal to itself, so this row needs its own check.
    if (std::isnan(target))
        QVERIFY(std::isnan(got));
    else
        QCOMPARE(got, target);
    // The arrow's top comes to 6 + 123 - 22 = 107 for a tile 164 wide.
    QCOMPARE(shelf::arrowTop(164), 6 + 164 * 0.75 - 22);
}

void TestPostGrid::cellsFollowTheList()
{
    Pages pages;
    PostList list(pages.fetcher());
    PostGridModel model;
    // The tester watches the model's signals during the whole test and fails it if they do not fit
    // the rows, for example when rows are inserted without being announced.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setList(&list);

    // Before the first request more pages are assumed: 18 placeholders.
    QCOMPARE(model.mode(), PostGridModel::Cells);
    QCOMPARE(model.cellCount(), 18);
    QCOMPARE(placeholdersAtEnd(model), 18);

    // The request must be queued by the time this returns, because answer() follows without
    // running the event loop. The 18 placeholders stay as they were while it loads.
    spawn(list.loadMore());
    QCOMPARE(model.cellCount(), 18);
    pages.answer(1, 30, true);
    // The answer may reach the list through the event loop, so the test keeps the loop running
    // until the count fits or time runs out.
    QTRY_COMPARE(model.cellCount(), 30);
    QCOMPARE(placeholdersAtEnd(model), 0);
    QVERIFY(!model.showsRetry());

    // The next page loads: 36 cells, the last 6 placeholders.
    spawn(list.loadMore());
    QCOMPARE(model.cellCount(), 36);
    QCOMPARE(placeholdersAtEnd(model), 6);

    // It fails: the items stay, with the retry under them.
    pages.fail();
    QTRY_COMPARE(model.cellCount(), 30);
    QVERIFY(model.showsRetry());
    QCOMPARE(model.mode(), PostGridModel::Cells);

    // The retry asks for the same page again.
    model.retryPage();
    // The placeholders are back as soon as retryPage() returns, before any answer. The ids given
    // next go on from 31, so the failed page has left no gap.
    QCOMPARE(model.cellCount(), 36);
    QVERIFY(!model.showsRetry());
    pages.answer(31, 5, false);
    QTRY_COMPARE(model.cellCount(), 35);
    QCOMPARE(placeholdersAtEnd(model), 0);

    // Removing titles removes their cells.
    list.removeWhere([](const Json &item) { return item["ID"] == 2 || item["ID"] == 35; });
    QCOMPARE(model.cellCount(), 33);
}

void TestPostGrid::failedFirstPageAndEmptyList()
{
    Pages pages;
    PostList list(pages.fetcher());
    PostGridModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setList(&list);
    QSignalSpy states(&model, &PostGridModel::stateChanged);

    spawn(list.loadMore());
    pages.fail();
    QTRY_COMPARE(model.mode(), PostGridModel::Failed);
    QCOMPARE(model.cellCount(), 0);
    // The retry under the items belongs to a list that has some; with no items the Failed mode
    // stands for the error instead.
    QVERIFY(!model.showsRetry());
    QVERIFY(states.count() > 0);

    // The error state's retry starts the list anew: placeholders again.
    model.restart();
    QCOMPARE(model.mode(), PostGridModel::Cells);
    QCOMPARE(model.cellCount(), 18);
    QCOMPARE(list.generation(), 1);

    // The last page comes back empty with nothing at all: the empty state.
    pages.answer(1, 0, false);
    QTRY_COMPARE(model.mode(), PostGridModel::Empty);
    QCOMPARE(model.cellCount(), 0);

    // A model without a list reads as Empty with no rows, and does not go back to the loading
    // placeholders.
    model.setList(nullptr);
    QCOMPARE(model.mode(), PostGridModel::Empty);
    QCOMPARE(model.rowCount(), 0);
}

void TestPostGrid::cellsReadThePosts()
{
    Pages pages;
    PostList list(pages.fetcher());
    PostGridModel model;
    model.setList(&list);
    model.setWidth(1000);
    QCOMPARE(model.columns(), 6);
    spawn(list.loadMore());
    pages.answer(40, 7, true);
    QTRY_COMPARE(model.itemCount(), 7);
    // 7 cells in rows of 6: two rows, 278 px high.
    QCOMPARE(model.gridRows()->rowCount(), 2);
    QCOMPARE(model.cellHeight(), 278.0);

    // Roles are looked up by the names that views use, so a renamed role fails here. QHash::key()
    // gives 0 for a name it does not find, which is a different role and not an error.
    const QHash<int, QByteArray> names = model.roleNames();
    const int idRole = names.key("postId");
    const int thumbRole = names.key("thumbnail");
    QCOMPARE(model.data(model.index(0), idRole).toLongLong(), 40);
    QCOMPARE(model.data(model.index(0), thumbRole).toString(), QStringLiteral("http://x/p.png"));
    QCOMPARE(model.data(model.index(0), names.key("dubbed")).toBool(), true);
    QCOMPARE(model.data(model.index(0), PostGridModel::PlaceholderRole).toBool(), false);

    // While the next page loads, the placeholders read as empty posts.
    spawn(list.loadMore());
    // 7 posts and 6 placeholders, so row 12 is the last placeholder.
    QCOMPARE(model.rowCount(), 13);
    QCOMPARE(model.data(model.index(12), PostGridModel::PlaceholderRole).toBool(), true);
    QCOMPARE(model.data(model.index(12), idRole).toLongLong(), 0);
    QCOMPARE(model.data(model.index(12), thumbRole).toString(), QString());
    pages.answer(47, 0, false);
    QTRY_COMPARE(model.rowCount(), 7);

    QSignalSpy removals(&model, &PostGridModel::removeRequested);
    // The check covers the signal and the id it carries, not any change to the list.
    model.requestRemove(41);
    QCOMPARE(removals.count(), 1);
    QCOMPARE(removals.at(0).at(0).toLongLong(), 41);
}

namespace {

// The first cell's postId of every row, and how many cells each row holds.
QList<QPair<qint64, int>> rowsOf(const GridRows &rows)
{
    QList<QPair<qint64, int>> out;
    for (int row = 0; row < rows.rowCount(); ++row) {
        const QVariantList cells = rows.data(rows.index(row), GridRows::CellsRole).toList();
        out.append({cells.isEmpty() ? -1 : cells.first().toMap().value("postId").toLongLong(), int(cells.size())});
    }
    return out;
}

} // namespace

void TestPostGrid::rowsFollowTheList()
{
    Pages pages;
    PostList list(pages.fetcher());
    PostGridModel model;
    // The rows belong to the model and exist before it has a list, so the tester and the spies can
    // be attached early and see the first fill.
    GridRows *rows = model.gridRows();
    QAbstractItemModelTester tester(rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setList(&list);
    model.setWidth(1000);
    QCOMPARE(rows->columns(), 6);
    QCOMPARE(rows->rowCount(), 0);
    QSignalSpy resets(rows, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy changes(rows, &QAbstractItemModel::dataChanged);

    // The placeholders are not among the rows.
    spawn(list.loadMore());
    QCOMPARE(rows->rowCount(), 0);
    pages.answer(1, 8, true);
    QTRY_COMPARE(rows->rowCount(), 2);
    QCOMPARE(rowsOf(*rows), (QList<QPair<qint64, int>>{{1, 6}, {7, 2}}));
    // FirstRole is the index of the row's first cell among the posts: row 1 with 6 columns starts
    // at 6.
    QCOMPARE(rows->data(rows->index(1), GridRows::FirstRole).toInt(), 6);
    // A cell holds every post role.
    const QVariantMap cell = rows->cellsOf(0).first().toMap();
    QCOMPARE(cell.value("thumbnail").toString(), QStringLiteral("http://x/p.png"));
    QCOMPARE(cell.value("dubbed").toBool(), true);

    // The next page fills the short row and adds rows: by rows, no reset.
    inserts.clear();
    changes.clear();
    spawn(list.loadMore());
    pages.answer(9, 7, false);
    QTRY_COMPARE(rows->rowCount(), 3);
    QCOMPARE(rowsOf(*rows), (QList<QPair<qint64, int>>{{1, 6}, {7, 6}, {13, 3}}));
    QCOMPARE(inserts.count(), 1);
    QCOMPARE(inserts.at(0).at(1).toInt(), 2);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).toModelIndex().row(), 1);

    // A title taken off the list moves the cells after it up: the rows
    // from its own change, and the last row goes once it is empty.
    changes.clear();
    list.removeWhere([](const Json &item) { return item["ID"] == 8 || item["ID"] == 9 || item["ID"] == 10; });
    // Posts 1 to 7 and 11 to 15 remain, 12 in two full rows. Row 1 now holds 7 and 11 to 15, and
    // row 0 is untouched.
    QCOMPARE(rowsOf(*rows), (QList<QPair<qint64, int>>{{1, 6}, {7, 6}}));
    QCOMPARE(changes.last().at(0).toModelIndex().row(), 1);

    // The list started anew takes every row away.
    list.requestReset();
    // The rows go by removal and not by a model reset, which the spy's count of 0 confirms for the
    // whole test.
    QCOMPARE(rows->rowCount(), 0);
    QCOMPARE(resets.count(), 0);
}

void TestPostGrid::rowsRegroupInPlace()
{
    // A narrower window: the same posts in rows of 2, without a reset (the
    // list view keeps its place).
    Pages pages;
    PostList list(pages.fetcher());
    PostGridModel model;
    GridRows *rows = model.gridRows();
    QAbstractItemModelTester tester(rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setList(&list);
    model.setWidth(1000);
    spawn(list.loadMore());
    pages.answer(1, 13, false);
    QTRY_COMPARE(rows->rowCount(), 3);
    QSignalSpy resets(rows, &QAbstractItemModel::modelReset);
    model.setWidth(316);
    QCOMPARE(rows->columns(), 2);
    // 316 px gives 2 columns, so 13 posts need 7 rows and the last holds post 13 alone.
    QCOMPARE(rows->rowCount(), 7);
    QCOMPARE(rowsOf(*rows).last(), (QPair<qint64, int>{13, 1}));
    model.setWidth(1000);
    QCOMPARE(rowsOf(*rows), (QList<QPair<qint64, int>>{{1, 6}, {7, 6}, {13, 1}}));
    QCOMPARE(resets.count(), 0);
}

void TestPostGrid::rowsOfValues_data()
{
    QTest::addColumn<QVariantList>("before");
    QTest::addColumn<QVariantList>("after");
    QTest::addColumn<int>("rows");
    // The first row that changed, -1 for none.
    QTest::addColumn<int>("changedFrom");
    const auto numbers = [](std::initializer_list<int> list) {
        QVariantList out;
        for (int n : list)
            out << n;
        return out;
    };
    // With 2 columns, a new row is reported as an insert and not as a change, which is why a table
    // that just grows by rows expects -1.
    QTest::newRow("first values") << QVariantList() << numbers({1, 2, 3, 4}) << 2 << -1;
    QTest::newRow("one more fills the row") << numbers({1, 2, 3}) << numbers({1, 2, 3, 4}) << 2 << 1;
    QTest::newRow("one more starts a row") << numbers({1, 2, 3, 4}) << numbers({1, 2, 3, 4, 5}) << 3 << -1;
    // The rows go from 1 2, 3 4, 5 to 1 3, 4 5: both remaining rows differ, so the change starts
    // at row 0 and the third row is removed.
    QTest::newRow("the second taken off") << numbers({1, 2, 3, 4, 5}) << numbers({1, 3, 4, 5}) << 2 << 0;
    QTest::newRow("the last changed") << numbers({1, 2, 3, 4}) << numbers({1, 2, 3, 9}) << 2 << 1;
    QTest::newRow("the same values") << numbers({1, 2, 3}) << numbers({1, 2, 3}) << 2 << -1;
    QTest::newRow("all gone") << numbers({1, 2, 3}) << QVariantList() << 0 << -1;
}

void TestPostGrid::rowsOfValues()
{
    QFETCH(QVariantList, before);
    QFETCH(QVariantList, after);
    QFETCH(int, rows);
    QFETCH(int, changedFrom);
    GridRows model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setColumns(2);
    model.setValues(before);
    // The spies start after the first setValues(), so they record just the step from before to
    // after.
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.setValues(after);
    QCOMPARE(model.rowCount(), rows);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(changes.isEmpty() ? -1 : changes.first().at(0).toModelIndex().row(), changedFrom);
    // The last row may be short; mid() stops at the end of the list, as the model's row must.
    for (int row = 0; row < rows; ++row)
        QCOMPARE(model.cellsOf(row), after.mid(row * 2, 2));
}

QTEST_GUILESS_MAIN(TestPostGrid)
#include "tst_postgrid.moc"
