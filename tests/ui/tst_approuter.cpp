/*
 * Exercises the router's stack of locations and the scope that hands a router to other code. Each
 * stack test builds its own AppRouter, whose stack starts with "/" under id 0, and reads locations
 * and ids back from entries(); the ids tell a new entry from a surviving one with the same
 * location. Refused locations are also looked for in the log, which is opened once for all tests
 * in a temporary directory. The scope is one shared instance, so its test begins with no router
 * provided and stops the last one at the end.
 */
#include "core/base/applog.h"
#include "core/base/errors.h"
#include "ui/approuter.h"
#include "ui/routerscope.h"

#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;

namespace {

QStringList locations(const AppRouter &router)
{
    QStringList result;
    for (const RouterEntry &e : router.entries())
        result << e.uri.toString();
    return result;
}

QList<int> ids(const AppRouter &router)
{
    QList<int> result;
    for (const RouterEntry &e : router.entries())
        result << e.id;
    return result;
}

} // namespace

class TestAppRouter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void stackRules();
    void capDropsTheOldestAboveTheRoot();
    void replaceTheRoot();
    void refusedLocations_data();
    void refusedLocations();
    void isActive_data();
    void isActive();
    void scopeGo();

private:
    // Outlives cleanupTestCase(), so AppLog::reset() runs before the directory with the log is
    // removed.
    QTemporaryDir dir_;
};

void TestAppRouter::initTestCase()
{
    AppLog::init(dir_.path());
}

void TestAppRouter::cleanupTestCase()
{
    AppLog::reset();
}

void TestAppRouter::stackRules()
{
    AppRouter router;
    QSignalSpy changed(&router, &AppRouter::changed);
    QCOMPARE(router.current(), QUrl(QStringLiteral("/")));
    QVERIFY(!router.canGoBack());
    QCOMPARE(ids(router), QList<int>{0});

    QVERIFY(router.push(QStringLiteral("/movies")));
    // A location equal to the top's is refused: no entry, no signal and no id spent, so "/series"
    // below still gets id 2.
    QVERIFY(!router.push(QStringLiteral("/movies")));
    QCOMPARE(changed.count(), 1);
    QVERIFY(router.canGoBack());

    router.push(QStringLiteral("/series"));
    router.push(QStringLiteral("/movies"));
    QCOMPARE(locations(router), (QStringList{"/", "/movies", "/series", "/movies"}));
    QCOMPARE(ids(router), (QList<int>{0, 1, 2, 3}));

    // The query is compared as text.
    router.push(QStringLiteral("/search?s=a&sort=1"));
    QVERIFY(router.push(QStringLiteral("/search?sort=1&s=a")));
    QCOMPARE(router.depth(), 6);

    // Replace swaps the top for a new id; the top's own location does nothing.
    changed.clear();
    QVERIFY(router.replace(QStringLiteral("/profile")));
    QVERIFY(!router.replace(QStringLiteral("/profile")));
    QCOMPARE(changed.count(), 1);
    // Ids 4 and 5 went to the two searches, so the replacement takes 6 while the depth stays the
    // same.
    QCOMPARE(router.entries().last().id, 6);
    QCOMPARE(router.depth(), 6);

    // Pop down to the root; pop at the root neither changes nor notifies.
    while (router.canGoBack())
        QVERIFY(router.pop());
    changed.clear();
    QVERIFY(!router.pop());
    QCOMPARE(changed.count(), 0);
    QCOMPARE(ids(router), QList<int>{0});
    QCOMPARE(router.currentLocation(), QStringLiteral("/"));
}

void TestAppRouter::capDropsTheOldestAboveTheRoot()
{
    AppRouter router;
    // Forty pushes leave "/title/12" to "/title/40": 29 titles and the root, which fits a cap of
    // 30. Titles 1 to 11 are dropped from just above the root, so going back still ends at "/"
    // with id 0.
    for (int i = 1; i <= 40; ++i)
        router.push(QStringLiteral("/title/%1").arg(i));
    QCOMPARE(router.depth(), AppRouter::maxEntries);
    const QList<RouterEntry> entries = router.entries();
    QCOMPARE(entries.first().id, 0);
    QCOMPARE(entries.first().uri, QUrl(QStringLiteral("/")));
    QCOMPARE(entries.at(1).uri, QUrl(QStringLiteral("/title/12")));
    QCOMPARE(entries.last().uri, QUrl(QStringLiteral("/title/40")));
    QCOMPARE(entries.last().id, 40);
}

void TestAppRouter::replaceTheRoot()
{
    AppRouter router;
    // The root can be replaced too. It gets a new id but is still the root, so there is nothing to
    // pop.
    QVERIFY(router.replace(QStringLiteral("/auth")));
    QCOMPARE(locations(router), QStringList{"/auth"});
    QCOMPARE(ids(router), QList<int>{1});
    QVERIFY(!router.canGoBack());
    QVERIFY(!router.pop());

    router.push(QStringLiteral("/auth/x"));
    QVERIFY(router.replace(QStringLiteral("/profile")));
    QCOMPARE(locations(router), (QStringList{"/auth", "/profile"}));
    QCOMPARE(ids(router), (QList<int>{1, 3}));

    // Replacing with the location just below goes back to that entry.
    router.push(QStringLiteral("/vip"));
    QVERIFY(router.replace(QStringLiteral("/profile")));
    QCOMPARE(locations(router), (QStringList{"/auth", "/profile"}));
    // "/vip" is dropped and the "/profile" under it stays with its id 3. A plain swap would have
    // left "/profile" twice, the second under a new id.
    QCOMPARE(ids(router), (QList<int>{1, 3}));
}

void TestAppRouter::refusedLocations_data()
{
    QTest::addColumn<QString>("location");
    QTest::newRow("bad escape") << QStringLiteral("/title/%zz");
    QTest::newRow("bad port") << QStringLiteral("http://host:port/");
    QTest::newRow("space") << QStringLiteral("/search?s=a b");
}

void TestAppRouter::refusedLocations()
{
    QFETCH(QString, location);
    AppRouter router;
    router.push(QStringLiteral("/movies"));
    QSignalSpy changed(&router, &AppRouter::changed);
    QVERIFY(!router.push(location));
    QVERIFY(!router.replace(location));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(locations(router), (QStringList{"/", "/movies"}));

    QFile log(AppLog::filePath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // The rows share one log, so each message is looked for together with its own location.
    QVERIFY(text.contains(QStringLiteral("router: push refused a location that does not parse: ") + location));
    QVERIFY(text.contains(QStringLiteral("router: replace refused a location that does not parse: ") + location));
}

void TestAppRouter::isActive_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("active");
    QTest::newRow("home on home") << "/"
                                  << "/" << true;
    // Every path here begins with "/", so home has to match exactly or it would be active
    // everywhere.
    QTest::newRow("home on movies") << "/movies"
                                    << "/" << false;
    QTest::newRow("lists on a list with a query") << "/lists/12?x=1"
                                                  << "/lists" << true;
    QTest::newRow("lists on lists") << "/lists"
                                    << "/lists" << true;
    // A match must end at a slash or at the end of the path: "/list" is a prefix of "/lists" as
    // text, yet not active there.
    QTest::newRow("list on lists") << "/lists"
                                   << "/list" << false;
    QTest::newRow("lists on listsx") << "/listsx"
                                     << "/lists" << false;
}

void TestAppRouter::isActive()
{
    QFETCH(QString, current);
    QFETCH(QString, target);
    QFETCH(bool, active);
    AppRouter router;
    // For the home row this push is refused, since a new router is already at "/", so the result
    // is not checked.
    router.push(current);
    QCOMPARE(router.isActive(target), active);
}

void TestAppRouter::scopeGo()
{
    RouterScope *scope = RouterScope::instance();
    QVERIFY(!scope->go(QStringLiteral("/movies")));
    QVERIFY_THROWS_EXCEPTION(StateError, RouterScope::of());
    {
        // The inner block ends the router's life while it is still provided; the scope has to let
        // go of it by itself.
        AppRouter router;
        scope->provide(&router);
        QCOMPARE(&RouterScope::of(), &router);
        QVERIFY(scope->go(QStringLiteral("/movies")));
        QCOMPARE(router.currentLocation(), QStringLiteral("/movies"));
    }
    // A router that is gone is no longer provided.
    QCOMPARE(scope->router(), nullptr);

    // The main view's router: a fresh stack each time.
    QSignalSpy provided(scope, &RouterScope::routerChanged);
    AppRouter *first = scope->start();
    first->push(QStringLiteral("/reels"));
    QPointer<AppRouter> guard(first);
    AppRouter *second = scope->start();
    // No event loop runs between the two calls, so start() has to delete the old router directly;
    // a deleteLater() would leave the guard set.
    QVERIFY(!guard);
    QCOMPARE(scope->router(), second);
    QCOMPARE(second->currentLocation(), QStringLiteral("/"));
    scope->stop();
    QCOMPARE(scope->router(), nullptr);
    QVERIFY(provided.count() >= 3);
}

QTEST_GUILESS_MAIN(TestAppRouter)
#include "tst_approuter.moc"
