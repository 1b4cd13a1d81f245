/*
 * Checks the star rating of a title: what is shown, how a vote is sent and what remains
 * afterwards. The state runs between a fake service and a store opened in a temporary directory;
 * the link turns a route name into a URL of that service. A typical test builds the state from a
 * JSON record, selects stars, submits, then compares the label, the count, the last toast, the
 * received request and the stored vote. The store lives for the whole run, while service and link
 * are rebuilt and the store emptied before each test or data row.
 */
#include "pages/title/ratingstate.h"

#include "core/base/tasks.h"
#include "core/boot/seams.h"
#include "core/net/request.h"
#include "core/store/storage.h"
#include "ui/toastcontroller.h"

#include "support/fakeservice.h"
#include "support/pagetestutil.h"
#include "support/testutil.h"

#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using velmora::testing::FakeRequest;
using velmora::testing::FakeResponse;
using velmora::testing::FakeService;
using velmora::testing::lastToast;

namespace {

PostDetail detail(const Json &json)
{
    return PostDetail::fromJson(makeRef(json));
}

// Asks filled() for positions 1 to 5, so the picture includes a pending selection as well as the
// average: a selected 4 gives "****.".
QString stars(const RatingState &r)
{
    QString out;
    for (int i = 1; i <= 5; ++i)
        out += r.filled(i) ? u'*' : u'.';
    return out;
}

} // namespace

class TestRatingState : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void display_data();
    void display();
    void successWithAndWithoutValues();
    void refusalKeepsTheSelection_data();
    void refusalKeepsTheSelection();
    void ratedBeforeSendsNothing();
    void answerAfterLeavingIsRemembered_data();
    void answerAfterLeavingIsRemembered();
    void postFromQml();

private:
    // Members are destroyed in reverse order, so the store closes before its directory is removed.
    QTemporaryDir dir;
    std::unique_ptr<Storage> store;
    std::unique_ptr<FakeService> service;
    std::unique_ptr<SessionLink> link;
};

void TestRatingState::initTestCase()
{
    setSigningKey(velmora::testing::testKey);
    // Opening the store is asynchronous, so it is waited for here. The global only borrows the
    // pointer; this object keeps ownership.
    store.reset(velmora::waitFor(Storage::open(dir.path())));
    storage = store.get();
}

void TestRatingState::init()
{
    service = std::make_unique<FakeService>();
    QVERIFY(service->listen());
    service->setSigningKey(velmora::testing::testKey);
    link = std::make_unique<SessionLink>();
    // The service is looked up when a route is resolved, not when the link is built.
    link->route = [this](const QString &key) -> std::optional<QString> { return service->url("/r/" + key); };
    // A stored vote blocks further votes for the same post, so one left by an earlier test would
    // change the next one's outcome.
    store->removeWhere([](const QString &) { return true; });
    toast().clear();
}

void TestRatingState::cleanup()
{
    QVERIFY2(service->problems().isEmpty(), qPrintable(service->problems().join('\n')));
}

void TestRatingState::display_data()
{
    QTest::addColumn<QString>("rate"); // null: missing
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("stars");
    QTest::newRow("missing") << QString() << "-"
                             << ".....";
    QTest::newRow("zero") << "0"
                          << "-"
                          << ".....";
    QTest::newRow("not a number") << "n/a"
                                  << "-"
                                  << ".....";
    QTest::newRow("whole") << "4.0"
                           << "4"
                           << "****.";
    QTest::newRow("half fills") << "2.5"
                                << "2.5"
                                << "***..";
    QTest::newRow("below half") << "2.4"
                                << "2.4"
                                << "**...";
    // The label rounds to one decimal but the stars use the raw value: 3.46 reads 3.5, yet the
    // fourth star stays empty because 3.46 is below the half that fills it.
    QTest::newRow("rounded") << "3.46"
                             << "3.5"
                             << "***..";
}

void TestRatingState::display()
{
    QFETCH(QString, rate);
    QFETCH(QString, label);
    QFETCH(QString, stars);
    Json json{{"ID", 3}};
    // A null rate leaves the field out, which keeps "missing" apart from a rate of "0".
    if (!rate.isNull())
        json["userRate"] = rate.toStdString();
    RatingState r(detail(json), link.get());
    QCOMPARE(r.label(), label);
    // The fetched column hides the helper of the same name, hence the global scope.
    QCOMPARE(::stars(r), stars);
    QCOMPARE(r.count(), 0);
    QCOMPARE(r.summary(), QStringLiteral(" (0 رای) · امتیاز بدید"));
}

void TestRatingState::successWithAndWithoutValues()
{
    service->routeJson("/r/user-postRate", Json{{"rate", "3.9"}, {"rateCount", 11}});
    RatingState r(detail(Json{{"ID", 3}, {"userRate", "2"}, {"userRateCount", "10"}}), link.get());
    r.select(4);
    // The pending selection wins over the average of 2.
    QCOMPARE(::stars(r), QStringLiteral("****."));
    velmora::waitFor(r.submit());
    const FakeRequest *sent = service->lastRequest("/r/user-postRate");
    QCOMPARE(sent->queryValue("postID"), QStringLiteral("3"));
    QCOMPARE(sent->queryValue("rate"), QStringLiteral("4"));
    // The vote travels in the query; the body is an empty object.
    QCOMPARE(QString::fromUtf8(sent->body), QStringLiteral("{}"));
    QCOMPARE(r.label(), QStringLiteral("3.9"));
    QCOMPARE(r.count(), 11);
    // An accepted vote clears the selection, so the stars go back to showing the average.
    QCOMPARE(r.selected(), 0);
    QVERIFY(!r.busy());
    QCOMPARE(lastToast(), QStringLiteral("رأی شما با موفقیت ثبت شد"));
    QCOMPARE(store->getString(RatingState::voteKey(3)), QStringLiteral("4"));

    // With no numbers in the answer the label keeps the old 2 and the client adds its own vote to
    // the count: 10 + 1 = 11.
    service->routeJson("/r/user-postRate", Json{{"message", "ثبت شد"}});
    RatingState other(detail(Json{{"ID", 4}, {"userRate", "2"}, {"userRateCount", "10"}}), link.get());
    other.select(1);
    velmora::waitFor(other.submit());
    QCOMPARE(other.label(), QStringLiteral("2"));
    QCOMPARE(other.count(), 11);
    QCOMPARE(lastToast(), QStringLiteral("ثبت شد"));
}

void TestRatingState::refusalKeepsTheSelection_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("toast");
    QTest::newRow("refused with a message") << 200 << QByteArray(R"({"error":true,"message":"نه"})") << "نه";
    QTest::newRow("refused without one") << 200 << QByteArray(R"({"error":true})") << defaultErrorText;
    QTest::newRow("failed") << 500 << QByteArray(R"({"message":"خراب"})") << "خراب";
}

void TestRatingState::refusalKeepsTheSelection()
{
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QString, toast);
    service->routeJson("/r/user-postRate", Json::parse(answer.toStdString()), status);
    RatingState r(detail(Json{{"ID", 5}, {"userRate", "3"}, {"userRateCount", "2"}}), link.get());
    r.select(5);
    // submit() is busy as soon as it returns, before the answer, so the selection lock can be
    // tested while the task is still held.
    auto task = r.submit();
    QVERIFY(r.busy());
    r.select(2); // locked while sending
    velmora::waitFor(std::move(task));
    QCOMPARE(lastToast(), toast);
    QCOMPARE(r.selected(), 5);
    QCOMPARE(r.label(), QStringLiteral("3"));
    QCOMPARE(r.count(), 2);
    QVERIFY(!r.busy());
    // Nothing is stored on a refusal, so the device may vote again.
    QVERIFY(!store->hasKey(RatingState::voteKey(5)));
}

void TestRatingState::ratedBeforeSendsNothing()
{
    // Plants an earlier vote, so submit() must stop before the network.
    store->set(RatingState::voteKey(6), "3");
    RatingState r(detail(Json{{"ID", 6}}), link.get());
    velmora::waitFor(r.submit()); // nothing picked: nothing happens
    QVERIFY(toast().items().isEmpty());
    r.select(2);
    velmora::waitFor(r.submit());
    QCOMPARE(lastToast(), QStringLiteral("شما قبلا رای دادید"));
    QCOMPARE(r.selected(), 0);
    QVERIFY(service->requests().isEmpty());
}

void TestRatingState::answerAfterLeavingIsRemembered_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<bool>("remembered");
    QTest::newRow("accepted") << QByteArray(R"({"rate":"4"})") << "رأی شما با موفقیت ثبت شد" << true;
    QTest::newRow("refused") << QByteArray(R"({"error":true,"message":"نه"})") << "نه" << false;
}

// The user leaves the title page while the vote is on its way: an accepted
// vote still counts for the device, so a second one is not sent.
void TestRatingState::answerAfterLeavingIsRemembered()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, toast);
    QFETCH(bool, remembered);
    service->routeJson("/r/user-postRate", Json::parse(answer.toStdString()));
    // Held by pointer so it can be destroyed while the request is running.
    auto r = std::make_unique<RatingState>(detail(Json{{"ID", 9}}), link.get());
    r->select(4);
    // send() gives back no task to wait for, so the toast is polled below.
    r->send();
    r.reset();
    QTRY_COMPARE(lastToast(), toast);
    // Read once without retrying: the vote has to be stored by the time the toast is seen.
    QCOMPARE(store->hasKey(RatingState::voteKey(9)), remembered);

    RatingState again(detail(Json{{"ID", 9}}), link.get());
    again.select(5);
    velmora::waitFor(again.submit());
    // An accepted vote stops the second submit, leaving 1 request; after a refusal the second one
    // goes out, making 2.
    QCOMPARE(service->requestCount("/r/user-postRate"), remembered ? 1 : 2);
}

void TestRatingState::postFromQml()
{
    service->routeJson("/r/user-postRate", Json{{"rate", "4.5"}});
    // The default constructor takes no link, so the state gets its session from this global.
    sessionLink = link.get();
    RatingState r;
    QCOMPARE(r.label(), QStringLiteral("-"));
    // QML hands the record as a map, its numbers as doubles.
    r.setPost(QVariantMap{{"ID", 8.0}, {"userRate", "4.0"}, {"userRateCount", 7}});
    QCOMPARE(r.label(), QStringLiteral("4"));
    QCOMPARE(r.count(), 7);
    r.select(5);
    velmora::waitFor(r.submit());
    // The double 8.0 must reach the service as "8", not "8.0".
    QCOMPARE(service->lastRequest("/r/user-postRate")->queryValue("postID"), QStringLiteral("8"));
    QCOMPARE(r.label(), QStringLiteral("4.5"));
    // The page handing the same record again keeps the vote's answer.
    r.setPost(QVariantMap{{"ID", 8}, {"userRate", "4.0"}, {"userRateCount", 7}});
    QCOMPARE(r.label(), QStringLiteral("4.5"));
    // The answer carried no count, so the 7 grew by one, and handing over the record with 7 again
    // does not undo that.
    QCOMPARE(r.count(), 8);
    sessionLink = nullptr;
}

QTEST_GUILESS_MAIN(TestRatingState)
#include "tst_ratingstate.moc"
