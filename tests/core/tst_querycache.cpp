/*
 * Runs a query cache and the views built on it under the test's own control of time, sign-in and
 * fetch completion. A fetch goes through a gate that counts it and, when held, suspends it until
 * the test releases it, so overlapping loads can be set up step by step. Cache, clock, sign-in
 * version and session link are shared by the whole process: the hooks are installed once, and the
 * cache and the version are reset before each test. Held fetches have to be released before a test
 * can wait for their result.
 */
#include "core/base/applog.h"
#include "core/base/errors.h"
#include "core/base/tasks.h"
#include "core/query/querybuilder.h"
#include "core/query/querycache.h"
#include "support/waits.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using namespace std::chrono_literals;

namespace {

// A fetcher that counts its calls and answers only when the test releases
// it, so the test decides what runs at the same time.
class Gate : public QObject
{
    Q_OBJECT
public:
    // Counts fetches as they start, so one that fails later, or is still held, is included.
    int calls = 0;
    int waiting = 0;
    Json answer = "value";
    bool fail = false;

    // The function returned keeps a plain pointer to the gate, so the gate has to live as long as
    // a fetch made from it may run.
    QueryBuilder::Fetch fetcher(bool held = false)
    {
        return [this, held] { return run(this, held); };
    }
    // Answers every fetch that waits, with the value each was made with.
    void release() { emit released(); }

signals:
    void released();

private:
    // Static, with the gate as a parameter: the coroutine frame then holds all it needs and does
    // not depend on the lambda that started it.
    static QCoro::Task<Json> run(Gate *gate, bool held)
    {
        ++gate->calls;
        // Answer and failure are copied before the wait. A test may change them while this fetch
        // is held, and only fetches started afterwards see the change.
        const Json answer = gate->answer;
        const bool fail = gate->fail;
        if (held) {
            ++gate->waiting;
            auto released = qCoro(gate, &Gate::released);
            co_await std::move(released);
            --gate->waiting;
        }
        if (fail)
            throw HttpError(500, QStringLiteral("refused"));
        co_return answer;
    }
};

// Leaving out the age means no age limit, and leaving out the last argument means the view has no
// initial value to show.
QueryBuilder::Description describe(const QString &key, QueryBuilder::Fetch fetch,
                                   std::optional<std::chrono::milliseconds> maxAge = {},
                                   std::function<std::optional<Json>()> initial = {})
{
    return {key, std::move(fetch), maxAge, std::move(initial)};
}

// JSON as compact text, for comparisons with readable failures.
QString dumped(const Json &value)
{
    return QString::fromUtf8(dumpJson(value));
}
QString dumped(const std::optional<Json> &value)
{
    // A JSON text would be dumped with its quotes, so the bare word cannot be mistaken for a
    // cached string.
    return value ? dumped(*value) : QStringLiteral("absent");
}

} // namespace

class TestQueryCache : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sharesOneFetchPerKey();
    void ageLimits_data();
    void ageLimits();
    void failureIsNotCached();
    void failedRefetchKeepsData();
    void failedFirstFetchKeepsInitialData();
    void failedFirstFetchShowsError();
    void onlyNewestLoadApplies();
    void newKeyLoads();
    void signInChangeReloads();
    void fetchOfEarlierSignInIsNeitherJoinedNorCached();
    void peekChecksType();

private:
    // Milliseconds, moved by hand. The tests only add to it and it is not set back between them;
    // that does no harm, as the cache is emptied each time.
    qint64 now_ = 1'000'000;
    QTemporaryDir logDir_;
    SessionLink link_;
    // Stands for the current sign-in. Changing it tells nobody by itself: a view hears of it
    // through the link's notify(), which is why the tests set the number first.
    int authVersion_ = 0;
};

void TestQueryCache::initTestCase()
{
    QueryCache::now = [this] { return now_; };
    link_.authVersion = [this] { return authVersion_; };
    sessionLink = &link_;
    AppLog::init(logDir_.path());
}

// Nearly all tests use the key "k", so an entry left by one would turn the next one's first load
// into a cache hit.
void TestQueryCache::init()
{
    QueryCache::clear();
    authVersion_ = 0;
}

// Waits for a fetch of "k" that is still running, so that its answer cannot land in the cache of
// the next test.
void TestQueryCache::cleanup()
{
    QTRY_VERIFY(!QueryCache::isRunning(QStringLiteral("k")));
}

void TestQueryCache::sharesOneFetchPerKey()
{
    Gate gate;
    QueryBuilder a(describe("k", gate.fetcher(true)));
    QueryBuilder b(describe("k", gate.fetcher(true)));
    // The load starts inside the constructor: one call is counted before the event loop has run,
    // and the second view has joined it.
    QCOMPARE(gate.calls, 1);
    QCOMPARE(a.state(), QueryBuilder::AsyncLoading);
    gate.release();
    QTRY_COMPARE(a.state(), QueryBuilder::AsyncData);
    QTRY_COMPARE(b.state(), QueryBuilder::AsyncData);
    QCOMPARE(dumped(a.value()), QStringLiteral("\"value\""));
    QCOMPARE(dumped(b.value()), QStringLiteral("\"value\""));
    QCOMPARE(gate.calls, 1);

    // Built again with the same key: the cached value, no request.
    QueryBuilder c(describe("k", gate.fetcher()));
    QCOMPARE(c.state(), QueryBuilder::AsyncData);
    QCOMPARE(gate.calls, 1);
}

void TestQueryCache::ageLimits_data()
{
    QTest::addColumn<qint64>("age");
    QTest::addColumn<int>("maxAge"); // -1: none
    QTest::addColumn<bool>("fetches");

    // The limit itself still counts as fresh: at an age of 60'000 against 60'000 nothing is
    // fetched, at 61'000 it is.
    QTest::newRow("61 s over 60 s") << qint64(61'000) << 60'000 << true;
    QTest::newRow("60 s is fresh") << qint64(60'000) << 60'000 << false;
    QTest::newRow("no limit, a day old") << qint64(86'400'000) << -1 << false;
}

void TestQueryCache::ageLimits()
{
    QFETCH(qint64, age);
    QFETCH(int, maxAge);
    QFETCH(bool, fetches);

    Gate gate;
    gate.answer = "old";
    auto first = QueryCache::fetch<Json>("k", gate.fetcher());
    QCOMPARE(dumped(velmora::waitFor(std::move(first))), QStringLiteral("\"old\""));
    // Ages the entry without waiting. With 61'000 added, the value stored at 1'000'000 is 61 s
    // old.
    now_ += age;

    gate.answer = "new";
    std::optional<std::chrono::milliseconds> limit;
    if (maxAge >= 0)
        limit = std::chrono::milliseconds(maxAge);
    QueryBuilder view(describe("k", gate.fetcher(true), limit));
    // The cached value shows at once, stale or not.
    QCOMPARE(view.state(), QueryBuilder::AsyncData);
    QCOMPARE(dumped(view.value()), QStringLiteral("\"old\""));
    // The first call filled the cache; a stale entry adds a second one as soon as the view is
    // built.
    QCOMPARE(gate.calls, fetches ? 2 : 1);
    // When nothing was fetched, no fetch waits and the signal reaches nobody.
    gate.release();
    if (fetches)
        QTRY_COMPARE(dumped(view.value()), QStringLiteral("\"new\""));

    // An explicit refetch always fetches.
    gate.answer = "refetched";
    view.refetch();
    QCOMPARE(gate.calls, fetches ? 3 : 2);
    gate.release();
    QTRY_COMPARE(dumped(view.value()), QStringLiteral("\"refetched\""));
}

// The failure goes to the caller as an exception, while the value of the earlier success stays in
// the cache and the key no longer counts as running.
void TestQueryCache::failureIsNotCached()
{
    Gate gate;
    auto ok = QueryCache::fetch<Json>("k", gate.fetcher());
    velmora::waitFor(std::move(ok));
    gate.fail = true;
    auto failing = QueryCache::fetch<Json>("k", gate.fetcher());
    QVERIFY_THROWS_EXCEPTION(HttpError, velmora::waitFor(std::move(failing)));
    QCOMPARE(dumped(QueryCache::peek<Json>("k")), QStringLiteral("\"value\""));
    QVERIFY(!QueryCache::isRunning("k"));
}

void TestQueryCache::failedRefetchKeepsData()
{
    Gate gate;
    QueryBuilder view(describe("k", gate.fetcher()));
    QTRY_COMPARE(view.state(), QueryBuilder::AsyncData);
    // Attached after the first load, so that what it counts can only come from the refetch.
    QSignalSpy changes(&view, &QueryBuilder::stateChanged);
    gate.fail = true;
    gate.answer = "other";
    // A refetch keeps the data on screen while it runs and after it failed:
    // the view never blanks, and only the log hears of the failure.
    view.refetch();
    QCOMPARE(view.state(), QueryBuilder::AsyncData);
    // The state does not change when the refetch fails, so the end can only be seen from the
    // cache.
    QTRY_VERIFY(!QueryCache::isRunning("k"));
    QCOMPARE(gate.calls, 2);
    QCOMPARE(view.state(), QueryBuilder::AsyncData);
    QCOMPARE(dumped(view.value()), QStringLiteral("\"value\""));
    QCOMPARE(changes.count(), 0);

    // A refetch that succeeds replaces the data.
    gate.fail = false;
    gate.answer = "kept";
    view.refetch();
    QTRY_COMPARE(dumped(view.value()), QStringLiteral("\"kept\""));
    gate.fail = true;
    // Two minutes against a limit of 60 s: the view built next shows the old value and starts a
    // fetch, which fails once it is released.
    now_ += 120'000;
    QueryBuilder stale(describe("k", gate.fetcher(true), 60s));
    QCOMPARE(dumped(stale.value()), QStringLiteral("\"kept\""));
    gate.release();
    QTRY_VERIFY(!QueryCache::isRunning("k"));
    QCOMPARE(stale.state(), QueryBuilder::AsyncData);
    QCOMPARE(dumped(stale.value()), QStringLiteral("\"kept\""));

    QFile log(AppLog::filePath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("query k failed: "));
}

// The initial value puts the view in the data state before any answer, and the failed fetch does
// not take it away.
void TestQueryCache::failedFirstFetchKeepsInitialData()
{
    Gate gate;
    gate.fail = true;
    QueryBuilder view(describe("k", gate.fetcher(), {}, [] { return std::optional<Json>("stored"); }));
    QCOMPARE(view.state(), QueryBuilder::AsyncData);
    QTRY_VERIFY(!QueryCache::isRunning("k"));
    QCOMPARE(view.state(), QueryBuilder::AsyncData);
    QCOMPARE(dumped(view.value()), QStringLiteral("\"stored\""));
}

void TestQueryCache::failedFirstFetchShowsError()
{
    Gate gate;
    gate.fail = true;
    // An initial function that returns nothing leaves the view loading, just as having none does,
    // so the failure has nothing to fall back on and shows.
    QueryBuilder view(describe("k", gate.fetcher(true), {}, [] { return std::optional<Json>(); }));
    QCOMPARE(view.state(), QueryBuilder::AsyncLoading);
    gate.release();
    QTRY_COMPARE(view.state(), QueryBuilder::AsyncError);
}

void TestQueryCache::onlyNewestLoadApplies()
{
    Gate slow;
    slow.answer = "first";
    QueryBuilder view(describe("k", slow.fetcher(true)));
    // A refetch while the first load runs joins that fetch (same key, same
    // sign-in), and only its own load applies the answer.
    view.refetch();
    QCOMPARE(slow.calls, 1);
    // Loads are counted per view and fetches per key, so two loads can share one call.
    QCOMPARE(view.loadCount(), 2);
    slow.release();
    QTRY_COMPARE(view.state(), QueryBuilder::AsyncData);
    QCOMPARE(dumped(view.value()), QStringLiteral("\"first\""));

    // A view that is gone drops its answer without harm.
    Gate gate;
    auto *gone = new QueryBuilder(describe("other", gate.fetcher(true)));
    // Only the view goes. The fetch runs on and its answer still reaches the cache, which the last
    // line of the test checks.
    delete gone;
    gate.release();
    // The shared cleanup waits for "k" only, so this key is waited for here.
    QTRY_VERIFY(!QueryCache::isRunning("other"));
    QCOMPARE(dumped(QueryCache::peek<Json>("other")), QStringLiteral("\"value\""));
}

void TestQueryCache::newKeyLoads()
{
    Gate gate;
    QueryBuilder view(describe("k", gate.fetcher()));
    QTRY_COMPARE(view.state(), QueryBuilder::AsyncData);
    // The same key with a new fetch function: the key decides whether to load, so nothing is
    // fetched.
    view.setDescription(describe("k", gate.fetcher()));
    QCOMPARE(gate.calls, 1);
    gate.answer = "two";
    view.setDescription(describe("k2", gate.fetcher()));
    QCOMPARE(gate.calls, 2);
    QTRY_COMPARE(dumped(view.value()), QStringLiteral("\"two\""));
    QCOMPARE(view.queryKey(), QStringLiteral("k2"));
}

void TestQueryCache::signInChangeReloads()
{
    Gate gate;
    gate.answer = "guest";
    QueryBuilder view(describe("k", gate.fetcher()));
    QTRY_COMPARE(dumped(view.value()), QStringLiteral("\"guest\""));

    link_.notify(); // a refreshed user: same sign-in
    QCOMPARE(gate.calls, 1);
    QCOMPARE(view.state(), QueryBuilder::AsyncData);

    gate.answer = "member";
    // Same key, so this loads nothing yet; it only swaps in a held fetcher, which keeps the
    // loading state in place long enough to be checked.
    view.setDescription(describe("k", gate.fetcher(true)));
    authVersion_ = 1;
    link_.notify();
    QCOMPARE(gate.calls, 2);
    // The guest's value is not kept on screen while the member's loads.
    QCOMPARE(view.state(), QueryBuilder::AsyncLoading);
    gate.release();
    QTRY_COMPARE(dumped(view.value()), QStringLiteral("\"member\""));
}

void TestQueryCache::fetchOfEarlierSignInIsNeitherJoinedNorCached()
{
    Gate guest;
    guest.answer = "guest";
    QueryBuilder view(describe("k", guest.fetcher(true)));
    QCOMPARE(guest.calls, 1);

    // Signed in while the guest's fetch runs: the view fetches anew instead
    // of joining it.
    Gate member;
    member.answer = "member";
    view.setDescription(describe("k", member.fetcher(true)));
    authVersion_ = 1;
    link_.notify();
    QCOMPARE(member.calls, 1);

    member.release();
    QTRY_COMPARE(dumped(view.value()), QStringLiteral("\"member\""));
    // The guest's answer comes last; it neither shows nor replaces the cache.
    guest.release();
    // Falls to 0 only when the guest's coroutine has resumed. Without this wait the checks below
    // could run before the late answer had its chance to do damage.
    QTRY_COMPARE(guest.waiting, 0);
    QTRY_VERIFY(!QueryCache::isRunning("k"));
    QCOMPARE(dumped(view.value()), QStringLiteral("\"member\""));
    QCOMPARE(dumped(QueryCache::peek<Json>("k")), QStringLiteral("\"member\""));

    // An entry of an earlier sign-in is not found after a change.
    authVersion_ = 2;
    // No notify() is needed here: the lookup itself goes by the current sign-in version.
    QCOMPARE(dumped(QueryCache::peek<Json>("k")), QStringLiteral("absent"));
}

// An entry is found only under the type it was stored with. Asking for another type gives nothing,
// as for a missing key, and leaves the entry to be removed by key.
void TestQueryCache::peekChecksType()
{
    std::function<QCoro::Task<int>()> number = []() -> QCoro::Task<int> { co_return 5; };
    auto task = QueryCache::fetch<int>("n", number);
    QCOMPARE(velmora::waitFor(std::move(task)), 5);
    QCOMPARE(QueryCache::peek<int>("n"), std::optional<int>(5));
    QCOMPARE(QueryCache::peek<QString>("n"), std::nullopt);
    QueryCache::invalidate([](const QString &k) { return k == "n"; });
    QCOMPARE(QueryCache::peek<int>("n"), std::nullopt);
}

QTEST_GUILESS_MAIN(TestQueryCache)
#include "tst_querycache.moc"
