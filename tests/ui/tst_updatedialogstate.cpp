/*
 * Drives the state behind the update dialog through check, offer, download and launch, against a
 * fake HTTP service. A test sets the routes for the feed and the installer, open() starts the
 * check, and the test waits for the stage it expects. An install that succeeds ends in the
 * onInstallUpdate hook, which notes the file here and starts nothing. The service, the log and the
 * updater's global settings are shared by the whole run; routes and records are cleared before
 * each test.
 */
#include "core/base/appinfo.h"
#include "core/base/applog.h"
#include "core/base/hooks.h"
#include "core/net/request.h"
#include "core/update/appupdater.h"
#include "support/waits.h"
#include "ui/updatedialogstate.h"

#include "core/signing.h"
#include "support/fakeservice.h"
#include "support/testutil.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace velmora;
using namespace velmora::testing;
using namespace std::chrono_literals;

namespace {

// The feed and the installer live on the same fake service, and offer() puts the installer's full
// address into the feed's answer.
const QString feedPath = QStringLiteral("/wp-json/velmora/v1/windows-update");
const QString installerPath = QStringLiteral("/files/Velmora-setup.exe");
// Markup and mixed writing directions are in the notes on purpose: the tests expect the text back
// character for character.
const QString notes = QStringLiteral("Velmora 2: پخش روان‌تر <b>و</b> جستجوی تازه");
constexpr auto checking = UpdateDialogState::Checking;
constexpr auto none = UpdateDialogState::None;
constexpr auto ready = UpdateDialogState::Ready;
constexpr auto installing = UpdateDialogState::Installing;
constexpr auto error = UpdateDialogState::Error;

// The installer answer in HTTP chunks, so that it carries no length.
QByteArray chunked(const QByteArray &body, qsizetype piece)
{
    // Each piece is framed as its size in hexadecimal, a line break, the bytes and another line
    // break; a piece of size 0 ends the body. For 40,000 bytes the size line is "9c40".
    QByteArray out;
    for (qsizetype at = 0; at < body.size(); at += piece) {
        // mid() returns what is left when less than a full piece remains, so the size must come
        // from `part` and not from `piece`.
        const QByteArray part = body.mid(at, piece);
        out += QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n";
    }
    return out + "0\r\n\r\n";
}

} // namespace

// The helpers at the top prepare the service and the dialog state; the private slots are the
// tests. The members outlive each single test, so what one test records has to be cleared in
// init().
class TestUpdateDialogState : public QObject
{
    Q_OBJECT

    QTemporaryDir logDir_;
    // Downloads go into this folder, which is removed with the test object.
    QTemporaryDir temp_;
    FakeService service_;
    QByteArray installer_;
    SigningKey key_;
    // The paths given to the install hook, in order; an empty list shows that no installer was
    // started.
    QStringList launched_;
    // What each launched file held when the hook started it (the file is
    // held only until then).
    QList<QByteArray> launchedContent_;

    // Every setting is made before check(), which works from the endpoint. The state comes back
    // without waiting, so the caller can still see Checking. Being owned through a pointer, it can
    // also be destroyed in the middle of a check or download.
    std::unique_ptr<UpdateDialogState> open(const QString &endpoint, const QString &site = {}, bool required = false)
    {
        auto state = std::make_unique<UpdateDialogState>();
        state->setEndpoint(endpoint);
        state->setSiteUrl(site);
        state->setRequired(required);
        state->check();
        return state;
    }
    std::unique_ptr<UpdateDialogState> openOffer(const QString &site = {}, bool required = false)
    {
        auto state = open(service_.url(feedPath), site, required);
        // On failure QTRY_COMPARE leaves the function it stands in with a plain return, which does
        // not compile in one that returns a value. The lambda takes that return; a failure is
        // still recorded, and the state is returned in whatever stage it has.
        [&] { QTRY_COMPARE(state->stage(), ready); }();
        return state;
    }
    // The feed offers 2.0.0 with a valid signature of the installer.
    void offer(const QByteArray &signedContent)
    {
        // The signature covers the content passed in, not what serveInstaller() delivers. Passing
        // different bytes to the two gives an offer whose download must be refused.
        const QString signature =
            makeSignature(signedContent, key_, true, QStringLiteral("Velmora version 2.0.0")).text();
        // The version is sent as "v2.0.0" and expected back as "2.0.0". The address and the
        // signature sit under the platform's key, unlike the version and the notes.
        service_.routeJson(
            feedPath,
            Json{{"version", "v2.0.0"},
                 {"notes", notes.toStdString()},
                 {"platforms",
                  {{"windows-x86_64",
                    {{"url", service_.url(installerPath).toStdString()}, {"signature", signature.toStdString()}}}}}});
    }
    // The body goes out in slow pieces so that progress can be seen: 3,145,851 bytes in pieces of
    // 40,000 make 79, which at 5 ms each take about 0.4 s.
    void serveInstaller(const QByteArray &body, bool withLength = true)
    {
        service_.route(installerPath, [body, withLength](const FakeRequest &) {
            FakeResponse r;
            if (withLength) {
                r.body = body;
                r.chunkBytes = 40'000;
            } else {
                r.headers.append({QByteArray("Transfer-Encoding"), QByteArray("chunked")});
                r.body = chunked(body, 40'000);
                // A full piece is 40,008 bytes with its framing: four digits, two line breaks of
                // two bytes each, and the data.
                r.chunkBytes = 40'010;
            }
            r.chunkDelay = 5ms;
            return r;
        });
    }

private slots:
    void initTestCase()
    {
        AppLog::init(logDir_.path());
        // The client and the service get the same key, so both sides agree on signed requests.
        setSigningKey(testKey);
        service_.setSigningKey(testKey);
        // The installer download is no service request.
        service_.setCheckClientHeaders(false);
        QVERIFY(service_.listen());
        key_ = SigningKey::fixtureKey();
        // The extra 123 bytes leave a short last piece of 25,851 bytes, so the end of the download
        // is not a full piece.
        installer_.resize(3 * 1024 * 1024 + 123);
        // The pattern repeats every 251 bytes, which does not divide 40,000, so a piece that is
        // lost or swapped with its neighbour changes the content that is compared later.
        for (qsizetype i = 0; i < installer_.size(); ++i)
            installer_[i] = char(i % 251);
        AppUpdater::temporaryFolder = temp_.path();
        // A download left stalled by a test ends soon after it.
        AppUpdater::downloadStallTimeout = 2s;
        // The running version the feed is measured against: 2.0.0 is an update, 1.4.0 is not.
        appVersion = QStringLiteral("1.4.0");
    }
    // Runs before every test and every data row, so each has to set the routes it needs.
    void init()
    {
        service_.clearRoutes();
        service_.clearRecords();
        launched_.clear();
        launchedContent_.clear();
        // Stands in for starting the installer. The file is read inside the hook, and the path is
        // added after the content, so a test that waits for launched_ can rely on
        // launchedContent_. A file that cannot be opened adds an empty entry, which keeps both
        // lists the same length.
        onInstallUpdate = [this](QString path) -> QCoro::Task<> {
            QFile file(path);
            launchedContent_ << (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
            launched_ << path;
            co_return;
        };
    }
    // Runs after every test and fails it if the fake service noted a problem meanwhile.
    void cleanup() { QVERIFY2(service_.problems().isEmpty(), qPrintable(service_.problems().join("; "))); }
    void cleanupTestCase()
    {
        // The hook captures this object, so it must be gone before the object is.
        onInstallUpdate = nullptr;
        AppUpdater::downloadStallTimeout = 60s;
        AppUpdater::temporaryFolder.clear();
        setSigningKey(QByteArray());
        AppLog::reset();
    }

    void withoutFeedNoneAtOnce()
    {
        auto state = open(QString(), QStringLiteral("https://example.org/download"));
        // An empty endpoint settles in None within check() itself: nothing is waited for, and the
        // service sees no request.
        QCOMPARE(state->stage(), none);
        QCOMPARE(state->heading(), QStringLiteral("بررسی نسخه جدید"));
        // The version is a left-to-right run isolated inside the line.
        QCOMPARE(state->currentVersionText(), QStringLiteral("نسخه فعلی: \u20661.4.0\u2069"));
        QVERIFY(state->showsSiteButton());
        QVERIFY(!state->showsInstallButton());
        QVERIFY(state->canClose());
        QCOMPARE(service_.requests().size(), 0);
        auto bare = open(QString());
        QVERIFY(!bare->showsSiteButton());
    }

    void checkOutcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("stall");
        QTest::addColumn<UpdateDialogState::Stage>("expected");
        // An empty text means that no failure may be logged; otherwise it is a part the new log
        // line must contain.
        QTest::addColumn<QString>("logged");
        QTest::newRow("204") << 204 << false << none << QString();
        QTest::newRow("not newer") << 200 << false << none << QString();
        QTest::newRow("500") << 500 << false << error
                             << QStringLiteral("update check failed: HttpError(500, HTTP 500)");
        // The 200 of this row does not arrive, since the answer stalls. Only the start of the log
        // line is compared, so the wording of the time-out is left open.
        QTest::newRow("time-out") << 200 << true << error << QStringLiteral("update check failed: ");
    }
    void checkOutcomes()
    {
        QFETCH(int, status);
        QFETCH(bool, stall);
        QFETCH(UpdateDialogState::Stage, expected);
        QFETCH(QString, logged);
        const auto limit = AppUpdater::feedTimeout;
        // Short only for the stalled answer: a loaded machine must not turn
        // the others into a time-out.
        AppUpdater::feedTimeout = stall ? 200ms : 60s;
        service_.route(feedPath, [status, stall](const FakeRequest &) {
            // The offered version equals the running one, so a 200 leads to None. The same body is
            // sent with the 500, where the status alone must decide.
            FakeResponse r = status == 204
                ? FakeResponse::empty(204)
                : FakeResponse::json(Json{{"version", "1.4.0"}, {"url", "u"}, {"signature", "s"}}, status);
            r.stallHead = stall;
            return r;
        });
        // The log gathers lines from all tests, so only the growth in this row counts.
        const qsizetype before = logLines("update check failed: ").size();
        auto state = open(service_.url(feedPath), QStringLiteral("https://example.org/download"));
        // No event loop has run since check(), so the answer cannot have come in yet.
        QCOMPARE(state->stage(), checking);
        QVERIFY(!state->showsSiteButton());
        QTRY_COMPARE(state->stage(), expected);
        AppUpdater::feedTimeout = limit;
        // No update is known: the title still says the check's.
        QCOMPARE(state->heading(), QStringLiteral("بررسی نسخه جدید"));
        QVERIFY(state->showsSiteButton());
        QVERIFY(!state->showsNotes());
        const QStringList lines = logLines("update check failed: ");
        if (logged.isEmpty()) {
            QCOMPARE(lines.size(), before);
        } else {
            QCOMPARE(lines.size(), before + 1);
            QVERIFY2(lines.last().contains(logged), qPrintable(lines.last()));
        }
    }

    void offerShowsVersionAndNotes()
    {
        offer(installer_);
        auto state = openOffer();
        QCOMPARE(state->version(), QStringLiteral("2.0.0"));
        QCOMPARE(state->heading(), QStringLiteral("نسخه \u20662.0.0\u2069 آماده نصب است"));
        QCOMPARE(state->notes(), notes);
        QVERIFY(state->showsNotes());
        QVERIFY(state->showsInstallButton());
        QVERIFY(!state->showsSiteButton());
        // The opener's title wins over the computed one.
        state->setTitle(QStringLiteral("نسخه جدید لازم است"));
        QCOMPARE(state->heading(), QStringLiteral("نسخه جدید لازم است"));
    }

    void installRunsTheWholeRoad_data()
    {
        QTest::addColumn<bool>("withLength");
        QTest::newRow("with a length") << true;
        QTest::newRow("without a length") << false;
    }
    void installRunsTheWholeRoad()
    {
        QFETCH(bool, withLength);
        offer(installer_);
        serveInstaller(installer_, withLength);
        auto state = openOffer();
        QStringList texts;
        QList<double> fractions;
        // Text and fraction are read in the same signal, so entries with the same index belong to
        // the same moment of the download.
        connect(state.get(), &UpdateDialogState::progressChanged, this, [&] {
            texts << state->progressText();
            fractions << state->fraction();
        });
        state->install();
        QCOMPARE(state->stage(), installing);
        QVERIFY(!state->showsInstallButton());
        QVERIFY(!state->canClose());
        // The notes give way to the progress while installing.
        QVERIFY(!state->showsNotes());
        QTRY_COMPARE(launched_.size(), 1);
        // The launch does not end the stage: the dialog goes on showing Installing afterwards.
        QCOMPARE(state->stage(), installing);
        QVERIFY(launchedContent_.first() == installer_);
        // At least two reports are needed to show that progress moves, not just that it ends.
        QVERIFY(texts.size() >= 2);
        const QString tail = QStringLiteral(
            " · بعد از دانلود، نصب انجام می‌شود و برنامه دوباره باز "
            "می‌شود");
        if (withLength) {
            // 3,145,851 bytes divided by 1,048,576 is 3.0001, shown as 3.0.
            QCOMPARE(texts.last(), QStringLiteral("3.0 MB از 3.0 MB") + tail);
            QCOMPARE(fractions.last(), 1.0);
            QVERIFY(fractions.first() > 0 && fractions.first() < 1);
        } else {
            QCOMPARE(texts.last(), QStringLiteral("در حال دانلود… 3.0 MB") + tail);
            // A fraction of -1 says that the total is unknown; the text then gives only the amount
            // received.
            QCOMPARE(fractions.last(), -1.0);
            QCOMPARE(state->total(), std::nullopt);
        }
    }

    void rejectedSignatureKeepsTheNotes()
    {
        QByteArray other = installer_;
        // Byte 10 of the pattern is 10, so 'x' makes a real difference. The length stays the same,
        // which leaves the signature as the only thing that can give the change away.
        other[10] = 'x';
        offer(other);
        serveInstaller(installer_);
        auto state = openOffer(QStringLiteral("https://example.org/download"));
        state->install();
        QTRY_COMPARE(state->stage(), error);
        QVERIFY(launched_.isEmpty());
        // The notes were hidden during the install and must return with the error, along with the
        // offer's heading.
        QVERIFY(state->showsNotes());
        QCOMPARE(state->notes(), notes);
        QCOMPARE(state->heading(), QStringLiteral("نسخه \u20662.0.0\u2069 آماده نصب است"));
        QVERIFY(state->showsSiteButton());
        QVERIFY(state->canClose());
        const QStringList lines = logLines("update install failed: ");
        QVERIFY(!lines.isEmpty());
        QVERIFY2(lines.last().contains("SignatureException: signature does not match the file"),
                 qPrintable(lines.last()));
    }

    void installGoesOnWithoutTheDialog()
    {
        offer(installer_);
        serveInstaller(installer_);
        auto state = openOffer();
        state->install();
        // The state goes away right after install(), before the download can finish. The launch
        // below shows that the running install does not depend on it.
        state.reset(); // a click beside the card
        QTRY_COMPARE(launched_.size(), 1);
    }

    void resultsForAGoneDialogChangeNothing()
    {
        service_.route(feedPath, [](const FakeRequest &) {
            FakeResponse r = FakeResponse::json(Json{{"message", "down"}}, 500);
            // The delay, and the reset before any event loop runs, make sure the answer finds the
            // state already destroyed.
            r.headDelay = 30ms;
            return r;
        });
        const qsizetype before = logLines("update check failed: ").size();
        auto state = open(service_.url(feedPath));
        state.reset();
        // The failure is still logged.
        QTRY_COMPARE(logLines("update check failed: ").size(), before + 1);
    }

    // The rows spell out the rule. Installing blocks closing in both modes. An optional dialog
    // closes in the other stages, while a required one closes only in None or Error without a site
    // address, where it has nothing left to offer the user.
    void closing_data()
    {
        QTest::addColumn<bool>("required");
        QTest::addColumn<bool>("site");
        QTest::addColumn<UpdateDialogState::Stage>("stage");
        QTest::addColumn<bool>("closable");
        QTest::newRow("optional, none") << false << true << none << true;
        QTest::newRow("optional, ready") << false << false << ready << true;
        QTest::newRow("optional, installing") << false << false << installing << false;
        QTest::newRow("optional, error") << false << true << error << true;
        QTest::newRow("required, ready") << true << true << ready << false;
        QTest::newRow("required, installing") << true << false << installing << false;
        QTest::newRow("required, none with a site") << true << true << none << false;
        QTest::newRow("required, none without a site") << true << false << none << true;
        QTest::newRow("required, error with a site") << true << true << error << false;
        QTest::newRow("required, error without a site") << true << false << error << true;
    }
    void closing()
    {
        QFETCH(bool, required);
        QFETCH(bool, site);
        QFETCH(UpdateDialogState::Stage, stage);
        QFETCH(bool, closable);
        const QString siteUrl = site ? QStringLiteral("https://example.org/download") : QString();
        std::unique_ptr<UpdateDialogState> state;
        // Each stage is reached by the real road to it: no endpoint for None, a 500 for Error, an
        // offer for Ready, and install() on top of that for Installing.
        if (stage == none) {
            state = open(QString(), siteUrl, required);
        } else if (stage == error) {
            service_.route(feedPath, [](const FakeRequest &) { return FakeResponse::empty(500); });
            state = open(service_.url(feedPath), siteUrl, required);
            QTRY_COMPARE(state->stage(), error);
        } else {
            offer(installer_);
            service_.route(installerPath, [this](const FakeRequest &) {
                FakeResponse r;
                r.body = installer_;
                r.stallBody = true; // the download stays under way
                return r;
            });
            state = openOffer(siteUrl, required);
            if (stage == installing)
                state->install();
        }
        // No waiting is needed here: None and Installing are set within the call, and the other
        // two were waited for above.
        QCOMPARE(state->stage(), stage);
        QCOMPARE(state->canClose(), closable);
    }

    void megabytes_data()
    {
        // A megabyte is 1,048,576 bytes, shown with one decimal: 1,572,864 bytes are 1.5 and
        // 734,003,200 are exactly 700.0.
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0.0 MB";
        QTest::newRow("a tenth") << qint64(104'858) << "0.1 MB";
        QTest::newRow("one and a half") << qint64(1'572'864) << "1.5 MB";
        QTest::newRow("large") << qint64(734'003'200) << "700.0 MB";
    }
    void megabytes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(UpdateDialogState::mb(bytes), text);
    }
};

// The dialog's state needs no window, so a core application is enough; its event loop serves the
// network and the timers.
QTEST_GUILESS_MAIN(TestUpdateDialogState)
#include "tst_updatedialogstate.moc"
