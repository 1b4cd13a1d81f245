/*
 * Drives AdvancedSearchState, the state behind a search dialog, against a local fake HTTP service
 * and checks labels, options, picks and the query it hands back. One test object serves the whole
 * run: initTestCase() starts the service and points the global session link at this object, and
 * init() then gives each test and data row an empty query cache, cleared request records and a
 * working loader route. A test builds its own state, usually fills it before start(), and lets
 * settle() run the event loop until the terms are in. Tests that change the catalogue's delay put
 * it back, since init() does not.
 */
#include "core/base/applog.h"
#include "core/base/tasks.h"
#include "core/boot/seams.h"
#include "core/net/request.h"
#include "core/query/pagerequests.h"
#include "core/query/querycache.h"
#include "support/waits.h"
#include "ui/advancedsearchstate.h"

#include "support/fakeservice.h"
#include "support/sampleroutes.h"
#include "support/testutil.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using namespace velmora::testing;

// Lets SearchQuery travel in a QVariant, as the data table's "start" column needs. The macro
// specialises a Qt template, so it stays outside every namespace and ahead of the first use.
Q_DECLARE_METATYPE(velmora::SearchQuery)

namespace {

// Applies the edit to a default SearchQuery, so a data row names only the fields that differ from
// an untouched search. The edit must be callable: an empty std::function throws.
SearchQuery query(std::function<void(SearchQuery &)> edit)
{
    SearchQuery q;
    edit(q);
    return q;
}

// Keeps order and duplicates, so a comparison also checks the order of the selection. A value that
// holds no list gives an empty result, and an entry that is no number becomes 0.
QList<qint64> idsOf(const QVariant &value)
{
    QList<qint64> out;
    for (const QVariant &v : value.toList())
        out.append(v.toLongLong());
    return out;
}

} // namespace

class TestAdvancedSearchState : public QObject
{
    Q_OBJECT

    QTemporaryDir logDir_;
    FakeService service_;
    // Built on service_, so it has to be declared after it: members are constructed in order of
    // declaration and destroyed in reverse.
    SampleCatalogue catalogue_{service_};
    SessionLink link_;
    QString loader_;

    // Waits until no taxonomy is loading any more.
    static void settle(AdvancedSearchState &state)
    {
        // Inside the class this name hides the settle() of waits.h. It watches the loading flags
        // and not the options, so a load that failed or never began counts as settled too, and
        // with nothing loading it returns at once.
        QTRY_VERIFY(!state.isLoading("genre") && !state.isLoading("country") && !state.isLoading("release"));
    }

private slots:
    void initTestCase()
    {
        AppLog::init(logDir_.path());
        // The client code and the fake service get the same key, before the first request is made.
        setSigningKey(testKey);
        service_.setSigningKey(testKey);
        // A failure here fails initTestCase(), and QtTest then runs none of the tests.
        QVERIFY(service_.listen());
        catalogue_.mount();
        service_.route(QStringLiteral("/wp-json/velmora/v1/broken-loader"), [](const FakeRequest &) {
            return FakeResponse::json(Json{{"message", "down"}}, 500);
        });
        loader_ = catalogue_.routeUrl(QStringLiteral("search-options-loader"));
        // The global only borrows link_, which belongs to this object; cleanupTestCase() therefore
        // sets it back to null before the object goes away.
        sessionLink = &link_;
    }
    void init()
    {
        // QtTest calls init() before every data row as well, so terms cached by one row cannot
        // fill the labels of the next, and request counts start from zero.
        QueryCache::clear();
        service_.clearRecords();
        link_.route = [this](const QString &key) {
            // Only the loader's key has a route; any other key gets nullopt.
            return key == AdvancedSearchState::loaderRoute ? std::optional<QString>(loader_) : std::nullopt;
        };
    }
    void cleanup() { QVERIFY2(service_.problems().isEmpty(), qPrintable(service_.problems().join("; "))); }
    void cleanupTestCase()
    {
        sessionLink = nullptr;
        setSigningKey(QByteArray());
        AppLog::reset();
    }

    void fieldLabels_data()
    {
        QTest::addColumn<SearchQuery>("start");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("active");
        QTest::newRow("sort 3") << query([](SearchQuery &q) { q.sort = 3; }) << false << "sort"
                                << QStringLiteral("امتیاز IMDb") << true;
        QTest::newRow("sort 0") << SearchQuery() << false << "sort" << QStringLiteral("ترتیب نمایش") << false;
        // 9 matches no choice, so the label falls back to the field's name, yet the field is
        // active because its value differs from the default 0.
        QTest::newRow("sort without a choice")
            << query([](SearchQuery &q) { q.sort = 9; }) << false << "sort" << QStringLiteral("ترتیب نمایش") << true;
        QTest::newRow("rating above 7") << query([](SearchQuery &q) { q.imdbRate = 3; }) << false << "imdbRate"
                                        << QStringLiteral("بالای 7") << true;
        QTest::newRow("three genres, before the terms") << query([](SearchQuery &q) {
            q.genre = {11, 12, 13};
        }) << false << "genre" << QStringLiteral("ژانر (3)")
                                                        << true;
        QTest::newRow("three genres, terms loaded") << query([](SearchQuery &q) {
            q.genre = {11, 12, 13};
        }) << true << "genre" << QStringLiteral("ژانر (3)")
                                                    << true;
        // With a single id the label is the term's own name, which needs the loaded terms; until
        // then it shows a count. That count is written with a Persian digit, while the count of
        // several uses a Latin one, and the comparison is exact.
        QTest::newRow("one genre, before the terms")
            << query([](SearchQuery &q) { q.genre = {12}; }) << false << "genre" << QStringLiteral("ژانر (۱)") << true;
        QTest::newRow("one genre, terms loaded")
            << query([](SearchQuery &q) { q.genre = {12}; }) << true << "genre" << QStringLiteral("درام") << true;
        // 99 is not among the loaded countries, so even after loading the label stays at the
        // count.
        QTest::newRow("one unknown country") << query([](SearchQuery &q) { q.country = {99}; }) << true << "country"
                                             << QStringLiteral("کشور (۱)") << true;
        QTest::newRow("no years") << SearchQuery() << true << "release" << QStringLiteral("سال انتشار") << false;
        QTest::newRow("one year") << query([](SearchQuery &q) { q.release = {2023}; }) << true << "release"
                                  << QStringLiteral("2023") << true;
    }
    void fieldLabels()
    {
        QFETCH(SearchQuery, start);
        QFETCH(bool, loaded);
        QFETCH(QString, key);
        QFETCH(QString, label);
        QFETCH(bool, active);
        // Replaces the route before start(), so no terms arrive and the row sees the labels as
        // they are without them; init() restores the route for the next row.
        if (!loaded)
            link_.route = [](const QString &) { return std::optional<QString>(); };
        AdvancedSearchState state;
        state.setQuery(start);
        state.start();
        settle(state);
        QCOMPARE(state.fieldLabel(key), label);
        QCOMPARE(state.isActive(key), active);
        // The rows of the main view say the same.
        AdvancedSearchFields *rows = state.fieldRows();
        // A key without a row would pass this loop unchecked. The data uses only the five keys
        // whose presence rowsInOrder() pins.
        for (int i = 0; i < rows->rowCount(); ++i) {
            const QModelIndex at = rows->index(i);
            if (at.data(AdvancedSearchFields::KeyRole).toString() == key) {
                QCOMPARE(at.data(AdvancedSearchFields::LabelRole).toString(), label);
                QCOMPARE(at.data(AdvancedSearchFields::ActiveRole).toBool(), active);
            }
        }
    }

    void rowsInOrder()
    {
        AdvancedSearchState state;
        AdvancedSearchFields *rows = state.fieldRows();
        // Attached before the pick so that it watches the model's signals during the change; a
        // breach of the model contract is reported as a test failure.
        QAbstractItemModelTester tester(rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QStringList keys, names;
        for (int i = 0; i < rows->rowCount(); ++i) {
            keys << rows->index(i).data(AdvancedSearchFields::KeyRole).toString();
            names << rows->index(i).data(AdvancedSearchFields::NameRole).toString();
        }
        QCOMPARE(keys, QStringList({"sort", "genre", "country", "imdbRate", "release"}));
        QCOMPARE(names, QStringList({"ترتیب نمایش", "ژانر", "کشور", "امتیاز IMDb", "سال انتشار"}));
        // A pick changes the rows' labels in place.
        QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
        state.open("sort");
        state.pick("sort", 1);
        QVERIFY(!changed.isEmpty());
        QCOMPARE(rows->index(0).data(AdvancedSearchFields::LabelRole).toString(),
                 QStringLiteral("جدید‌ترین"));
    }

    void termsLoadOnceAndComeFromTheCache()
    {
        // Holds the answers back so that the loading state can be seen before they arrive.
        catalogue_.delay = std::chrono::milliseconds(50);
        AdvancedSearchState first;
        first.start();
        QVERIFY(first.isLoading("genre") && first.isLoading("country") && first.isLoading("release"));
        // The field is opened while its terms are still on the way and not opened again: the same
        // open field has to gain its five options once they arrive.
        first.open("genre");
        QVERIFY(first.openLoading());
        QVERIFY(first.openOptions().isEmpty());
        settle(first);
        catalogue_.delay = std::chrono::milliseconds(0);
        QCOMPARE(first.openOptions().size(), 5);
        const OptionItem firstGenre = OptionItem::from(first.openOptions().first());
        QCOMPARE(firstGenre.label(), QStringLiteral("اکشن"));
        QCOMPARE(firstGenre.value().toLongLong(), 11);
        // Three requests for the three taxonomies; the count below must still be 3 after the
        // second state has started.
        QCOMPARE(service_.requestCount(SampleCatalogue::routePath("search-options-loader")), 3);

        // A second dialog finds them cached: no request, nothing loading.
        AdvancedSearchState second;
        second.start();
        // The event loop does not run between start() and these checks, so cached terms must be in
        // place when start() returns.
        QVERIFY(!second.isLoading("genre"));
        QCOMPARE(second.options("country").size(), 4);
        QCOMPARE(service_.requestCount(SampleCatalogue::routePath("search-options-loader")), 3);
    }

    void absentOrFailingLoader_data()
    {
        QTest::addColumn<QString>("loader");
        QTest::newRow("no route") << QString();
        QTest::newRow("empty route") << QStringLiteral("");
        QTest::newRow("failing route") << service_.url(QStringLiteral("/wp-json/velmora/v1/broken-loader"));
    }
    void absentOrFailingLoader()
    {
        QFETCH(QString, loader);
        // Captures the loader by value, because link_ keeps this function after the test has
        // returned, until init() replaces it. Only a null string becomes nullopt; an empty one
        // that is not null is passed on as a route.
        link_.route = [loader](const QString &) {
            return loader.isNull() ? std::nullopt : std::optional<QString>(loader);
        };
        AdvancedSearchState state;
        state.start();
        settle(state);
        for (const QString &tax : AdvancedSearchState::taxonomies())
            QVERIFY2(state.options(tax).isEmpty(), qPrintable(tax));
        state.open("genre");
        // A load that failed has to end as well: the open list shows no options but does not stay
        // in its loading state.
        QVERIFY(!state.openLoading());
        QCOMPARE(state.openAllLabel(), QStringLiteral("همه"));
        // The fixed choices need no loader.
        QCOMPARE(state.options("sort").size(), 5);
    }

    void singleAndMultiplePicks()
    {
        AdvancedSearchState state;
        state.start();
        settle(state);
        state.open("imdbRate");
        QCOMPARE(state.openAllLabel(), QStringLiteral("پیش‌فرض"));
        QVERIFY(!state.openMulti());
        // A pick in a single-choice field closes the list, so openKey() is empty afterwards.
        // Picking in a multiple-choice field, as with genre below, leaves it open.
        state.pick("imdbRate", 3);
        QCOMPARE(state.openKey(), QString());
        QCOMPARE(state.fieldLabel("imdbRate"), QStringLiteral("بالای 7"));

        state.open("genre");
        QVERIFY(state.openMulti());
        // The list is the whole new selection, not an addition to it: {11, 13} gives the count 2,
        // and the empty list further down clears the field.
        state.pick("genre", QVariantList{11, 13});
        QCOMPARE(state.openKey(), QStringLiteral("genre"));
        QCOMPARE(idsOf(state.openSelected()), QList<qint64>({11, 13}));
        QCOMPARE(state.fieldLabel("genre"), QStringLiteral("ژانر (2)"));
        // The "all" row: an empty list, or 0.
        state.pick("genre", QVariantList{});
        QVERIFY(!state.isActive("genre"));
        state.back();
        state.open("imdbRate");
        // The pick made before the visit to genre is still selected when the field is opened
        // again.
        QCOMPARE(state.openSelected().toLongLong(), 3);
        state.pick("imdbRate", 0);
        QVERIFY(!state.isActive("imdbRate"));
        QCOMPARE(state.openKey(), QString());
    }

    void escapeGoesBackThenCloses()
    {
        AdvancedSearchState state;
        state.open("country");
        // The result tells whether the dialog itself should close: false while an open list took
        // the key, true once no list is left.
        QVERIFY(!state.escape());
        QCOMPARE(state.openKey(), QString());
        QVERIFY(state.escape());
    }

    void clearingKeepsTheTypedText()
    {
        AdvancedSearchState state;
        // Also sets a movie type, an actor and a director, which have no row among the five fields
        // but must be cleared with the rest.
        state.setQuery(query([](SearchQuery &q) {
            q.s = "dune";
            q.movieType = "movie";
            q.genre = {11};
            q.sort = 2;
            q.actor = "someone";
            q.director = "another";
        }));
        QCOMPARE(state.text(), QStringLiteral("dune"));
        QVERIFY(state.showsClear());
        state.setText(" dune 2 ");
        state.clearFilters();
        SearchQuery expected;
        expected.s = " dune 2 ";
        // Compares the whole query, so a single filter left behind fails the test; the blanks
        // around the text must survive too.
        QCOMPARE(state.query(), expected);
        QVERIFY(!state.showsClear());
        QCOMPARE(state.submitted(), expected);
    }

    void movieTypeCountsAsAFilter()
    {
        AdvancedSearchState state;
        state.setText("x");
        // Text alone does not offer clearing, since clearFilters() would leave it as it is.
        QVERIFY(!state.showsClear());
        state.setMovieType("movie");
        QVERIFY(state.showsClear());
        state.setMovieType("");
        state.setSubOrDub(2);
        QVERIFY(state.showsClear());
    }

    void startsWithTheTextAsTyped()
    {
        // The search field hands over its text with the blanks around it:
        // the box shows it so, the filters are read as a location's.
        AdvancedSearchState state;
        // Values come as strings, as in a location: "11" is read into the id list {11}, while the
        // blanks around the text are kept.
        state.setQueryMap(QVariantMap{{"s", "  dune "}, {"genre", "11"}});
        QCOMPARE(state.text(), QStringLiteral("  dune "));
        QCOMPARE(state.query().genre, QList<qint64>{11});
        QCOMPARE(state.submitted().s, QStringLiteral("  dune "));
        // A map without a text starts with an empty box.
        state.setQueryMap(QVariantMap{{"sort", "3"}});
        QCOMPARE(state.text(), QString());
        QCOMPARE(state.query().sort, 3);
    }

    void submitCarriesTextAndFilters()
    {
        AdvancedSearchState state;
        state.setQueryMap(QVariantMap{{"s", "old"}, {"genre", "11,12"}, {"sort", "3"}});
        state.setText("new text");
        state.setSubOrDub(1);
        const QVariantMap result = state.result();
        QCOMPARE(result.value("s").toString(), QStringLiteral("new text"));
        QCOMPARE(result.value("genre").toString(), QStringLiteral("11,12"));
        QCOMPARE(result.value("sort").toString(), QStringLiteral("3"));
        QCOMPARE(result.value("subOrDub").toString(), QStringLiteral("1"));
        // Reads the result map back and writes it as a location: the blank in "new text" becomes
        // "+", the comma in "11,12" becomes "%2C", and the parameters come in a fixed order.
        QCOMPARE(searchQueryFromMap(result).toLocation(),
                 QStringLiteral("/search?s=new+text&subOrDub=1&sort=3&genre=11%2C12"));
        // Nothing reaches the start query before the submit.
        QCOMPARE(searchQueryFromMap(QVariantMap{{"s", "old"}, {"genre", "11,12"}, {"sort", "3"}}).s,
                 QStringLiteral("old"));
    }

    void goneBeforeTheTermsArrive()
    {
        catalogue_.delay = std::chrono::milliseconds(30);
        {
            // The block destroys the state right after start(), before the event loop has run, so
            // its requests are still open when it goes. The answers must not touch the destroyed
            // object, yet must still reach the cache.
            AdvancedSearchState state;
            state.start();
        }
        // The answers arrive for a state that is gone and are kept in the cache only.
        QTRY_VERIFY(cachedTerms(loader_, "release").has_value());
        catalogue_.delay = std::chrono::milliseconds(0);
    }
};

// Runs with a QCoreApplication and no GUI, so the state and its row model have to work without
// one. The moc file is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestAdvancedSearchState)
#include "tst_advancedsearchstate.moc"
