/*
 * Drives a SearchFieldState against a running router and a history kept in a temporary folder,
 * without any window. Storage is opened once for the whole run, while every test and data row
 * starts with an empty history and a newly started router, so histories and locations can be
 * compared whole. The tests act on one side, the route or the box, and read the other: a push
 * shows up as text and filter count, a submit as a location and a history entry. The states come
 * from make(), which plays the part of the box.
 */
#include "core/base/tasks.h"
#include "core/query/watchhistory.h"
#include "core/store/storage.h"
#include "shell/searchfieldstate.h"
#include "ui/approuter.h"
#include "ui/routerscope.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;

class TestSearchFieldState : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    // Set again by init() for each test and data row. followsANewRouter() stops the router behind
    // it, so that test must use the pointer start() returned instead.
    AppRouter *router_ = nullptr;

    // A state whose focus follows its requests to give it away, as the box does.
    std::unique_ptr<SearchFieldState> make()
    {
        auto state = std::make_unique<SearchFieldState>();
        // The state is the connection's context as well as its sender, so the raw pointer in the
        // lambda is never used after the state is gone.
        connect(state.get(), &SearchFieldState::releaseFocus, state.get(), [s = state.get()] { s->setFocused(false); });
        return state;
    }

private slots:
    void initTestCase() { storage = velmora::waitFor(Storage::open(dir_.path(), this)); }
    void init()
    {
        SearchHistory::clear();
        router_ = RouterScope::instance()->start();
    }
    void cleanup() { RouterScope::instance()->stop(); }

    void mirrorsTheSearchLocation()
    {
        // The state is made after the push, so it has to read the location it finds, not just
        // later changes. The search words become the text; the rest of the query, genre=1,2 and
        // sort=3, gives a filter count of 2.
        router_->push("/search?s=matrix&genre=1,2&sort=3");
        auto state = make();
        QCOMPARE(state->text(), QStringLiteral("matrix"));
        QCOMPARE(state->filterCount(), 2);
        router_->push("/title/4");
        QCOMPARE(state->text(), QString());
        QCOMPARE(state->filterCount(), 0);
        router_->pop();
        QCOMPARE(state->text(), QStringLiteral("matrix"));

        // While the box has the focus, a route change leaves the text alone,
        // and the box does not catch up when it loses the focus.
        state->setFocused(true);
        state->setText("typed");
        router_->push("/search?s=other");
        QCOMPARE(state->text(), QStringLiteral("typed"));
        state->setFocused(false);
        QCOMPARE(state->text(), QStringLiteral("typed"));
        // The next change that comes without the focus is mirrored again; "other" was skipped for
        // good.
        router_->push("/search?s=third");
        QCOMPARE(state->text(), QStringLiteral("third"));
    }

    void followsANewRouter()
    {
        // The state is made under the first router and outlives it, so it has to move over to
        // whichever router the scope starts next.
        auto state = make();
        RouterScope::instance()->stop();
        AppRouter *next = RouterScope::instance()->start();
        next->push("/search?s=again");
        QCOMPARE(state->text(), QStringLiteral("again"));
    }

    void submit_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QStringList>("history");
        QTest::newRow("empty") << "/"
                               << ""
                               << "/" << QStringList();
        QTest::newRow("blank") << "/"
                               << "  \t"
                               << "/" << QStringList();
        QTest::newRow("trimmed") << "/"
                                 << "  dune "
                                 << "/search?s=dune" << QStringList{"dune"};
        // A submit is a new search: the genre and movieType of the page it starts from are not
        // carried over, so only s=new is left.
        QTest::newRow("drops the filters") << "/search?s=old&genre=5&movieType=movie"
                                           << "new"
                                           << "/search?s=new" << QStringList{"new"};
    }
    void submit()
    {
        QFETCH(QString, start);
        QFETCH(QString, typed);
        QFETCH(QString, location);
        QFETCH(QStringList, history);
        router_->push(start);
        auto state = make();
        QSignalSpy released(state.get(), &SearchFieldState::releaseFocus);
        state->setFocused(true);
        state->setText(typed);
        state->submit();
        // Blank rows get here too: the box gives up the focus even when there is nothing to search
        // for.
        QVERIFY(released.count() >= 1);
        QVERIFY(!state->focused());
        QCOMPARE(router_->currentLocation(), location);
        QCOMPARE(SearchHistory::items(), history);
        // The state keeps its own list, so it is compared apart from the stored one: a submit has
        // to bring both up to date.
        QCOMPARE(state->history(), history);
        // The box shows the text of the page it arrived on.
        if (location != start)
            QCOMPARE(state->text(), history.value(0));
    }

    void searchWithFiltersOnly()
    {
        auto state = make();
        state->searchParams(QVariantMap{{"genre", "3"}});
        // Filters without words are enough to open the page, but the history records words only
        // and stays empty.
        QCOMPARE(router_->currentLocation(), QStringLiteral("/search?genre=3"));
        QVERIFY(SearchHistory::items().isEmpty());
        // Nothing at all: no history, no page.
        state->searchParams(QVariantMap{{"s", "  "}});
        // The root and the page of the first call make 2; a third entry would mean the blank words
        // had opened a page.
        QCOMPARE(router_->depth(), 2);
    }

    // The panel needs four things at once: the focus, blank text, a history that is not empty, and
    // no dismissal since the focus was gained.
    void panelRules()
    {
        auto state = make();
        SearchHistory::add("one");
        QVERIFY(!state->panelWanted());
        state->setFocused(true); // gaining the focus reloads the history
        QCOMPARE(state->history(), QStringList{"one"});
        QVERIFY(state->panelWanted());
        state->setText("o");
        QVERIFY(!state->panelWanted());
        state->setText("  ");
        QVERIFY(state->panelWanted());
        state->dismiss();
        QVERIFY(!state->panelWanted());
        // Editing the text does not undo a dismissal; only losing and regaining the focus does.
        state->setText("");
        QVERIFY(!state->panelWanted());
        state->setFocused(false);
        state->setFocused(true);
        QVERIFY(state->panelWanted());
        state->removeHistory("one");
        QVERIFY(!state->panelWanted());
        SearchHistory::add("two");
        SearchHistory::add("three");
        state->setFocused(false);
        state->setFocused(true);
        QVERIFY(state->panelWanted());
        state->clearHistory();
        QVERIFY(!state->panelWanted());
        QVERIFY(SearchHistory::items().isEmpty());
    }

    void advancedStart()
    {
        auto state = make();
        state->setFocused(true);
        state->setText(" typed ");
        QSignalSpy released(state.get(), &SearchFieldState::releaseFocus);
        // As typed, with its blanks: the dialog's box starts from it.
        QCOMPARE(state->advancedStart(), (QVariantMap{{"s", " typed "}}));
        QCOMPARE(released.count(), 1);
        // On a search page the current search, not the unsent text.
        router_->push("/search?s=page&country=7");
        // The call above gave the focus away, so it is taken again before typing.
        state->setFocused(true);
        state->setText("unsent");
        QCOMPARE(state->advancedStart(), (QVariantMap{{"s", "page"}, {"country", "7"}}));
    }
};

QTEST_GUILESS_MAIN(TestSearchFieldState)
#include "tst_searchfieldstate.moc"
