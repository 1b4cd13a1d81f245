/*
 * Runs AppUpdater against a local fake service, from reading the update feed to handing the
 * installer over. The feed tests check which answers become an offer and which become an error;
 * the install tests serve a made-up installer, sign it with the fixture key and watch the progress
 * calls, the temporary folder and the onInstallUpdate hook. The updater's settings, the hook and
 * the app version are shared by the whole process, so init() sets up the common ones before each
 * test row, and a test that shortens a limit puts it back itself. A refused install is expected to
 * throw, to leave the hook uncalled and to leave no folder behind.
 */
#include "core/base/appinfo.h"
#include "core/base/applog.h"
#include "core/base/errors.h"
#include "core/base/hooks.h"
#include "core/base/tasks.h"
#include "core/boot/appsettings.h"
#include "core/net/request.h"
#include "core/update/appupdater.h"
#include "core/update/updatehooks.h"

#include "signing.h"
#include "support/fakeservice.h"
#include "support/fulldisk.h"
#include "support/metatypes.h"
#include "support/testutil.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <QTest>
#include <cstdio>

using namespace velmora;
using namespace velmora::testing;
using namespace std::chrono_literals;

namespace {

using velmora::testing::testKey;
const QString feedPath = QStringLiteral("/wp-json/wp/v2/windows-update");

// Empty when the log cannot be opened, so a search for a message in it then fails.
QString readLog()
{
    QFile f(AppLog::filePath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

Q_DECLARE_METATYPE(std::optional<UpdateInfo>)
// Before its first use as a test column: release builds refuse a later one.

class TestAppUpdater : public QObject
{
    Q_OBJECT

    QTemporaryDir logDir_;
    // Replaced in init(), which deletes the previous folder with its content. The folder counts in
    // the tests therefore start at zero.
    std::unique_ptr<QTemporaryDir> temp_;
    FakeService service_;
    QByteArray installer_;
    SigningKey key_;

    // Waits for the whole check. Its exceptions come out here, where the tests catch them; an
    // empty optional means there is nothing to offer.
    std::optional<UpdateInfo> check() { return velmora::waitFor(AppUpdater::check(service_.url(feedPath))); }

    // An offer as the feed would have given it, with the address on the fake service. The version
    // defaults to 2.0.0, which is newer than the 1.4.0 that init() sets as running.
    UpdateInfo infoFor(const QString &path, const QString &signature, const QString &version = "2.0.0")
    {
        return UpdateInfo{version, service_.url(path), signature, std::nullopt};
    }

    // The folders the installers were written to.
    QStringList installerFolders() const { return QDir(temp_->path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }

    // Serves the installer whole at /files/setup.exe.
    void serveInstaller()
    {
        // The handler reads installer_ when the request arrives, not when the route is set.
        service_.route(QStringLiteral("/files/setup.exe"), [this](const FakeRequest &) {
            return FakeResponse{200, {}, installer_};
        });
    }
    // An installer hook that only notes it was called.
    static void noteInstall(bool &called)
    {
        // The hook keeps a reference to the caller's flag, so the flag must live until the install
        // has ended. init() drops the hook before the next row.
        called = false;
        onInstallUpdate = [&called](QString) -> QCoro::Task<> {
            called = true;
            co_return;
        };
    }
    // Installs and gives the signature's refusal text ("installed" when
    // nothing refused it).
    static QString signatureRefusal(const UpdateInfo &info)
    {
        // Only a signature refusal is turned into text. Another exception passes through and fails
        // the test, so a network or disk error cannot be taken for a refusal.
        try {
            velmora::waitFor(AppUpdater::install(info, {}));
        } catch (const SignatureException &e) {
            // what() puts the type's name before the message, which is why the expected texts
            // begin with "SignatureException: ".
            return QString::fromStdString(e.what());
        }
        return QStringLiteral("installed");
    }

private slots:
    void initTestCase()
    {
        // Logging goes to a folder of its own for the whole run, as readLog() needs a file to look
        // into.
        AppLog::init(logDir_.path());
        // This key signs the service requests and has nothing to do with the minisign key in key_.
        // The client and the fake service need the same one.
        setSigningKey(testKey);
        service_.setSigningKey(testKey);
        QVERIFY(service_.listen());
        // Read here because some _data functions already sign with key_ and installer_. Qt Test
        // runs initTestCase() before them, while init() runs only after them.
        key_ = SigningKey::fixtureKey();
        installer_.resize(200'000);
        // The bytes repeat every 251, a length that does not divide the piece sizes used below.
        // Byte 50,000, for example, is 51 and not 0, so a piece that is lost, doubled or out of
        // place changes the content.
        for (qsizetype i = 0; i < installer_.size(); ++i)
            installer_[i] = char(i % 251);
    }
    void init()
    {
        // Routes and recorded requests would otherwise carry over from the previous row and spoil
        // the request counts.
        service_.clearRoutes();
        service_.clearRecords();
        temp_ = std::make_unique<QTemporaryDir>();
        AppUpdater::temporaryFolder = temp_->path();
        // Without a hook an install ends in a StateError, so a test that expects a hand-over has
        // to set one.
        onInstallUpdate = nullptr;
        // The installer is no service request: it carries the user agent only.
        service_.setCheckClientHeaders(!QByteArray(QTest::currentTestFunction()).contains("nstall")
                                       && !QByteArray(QTest::currentTestFunction()).startsWith("download"));
        // The version offers are measured against, and the one in the expected user agent.
        appVersion = QStringLiteral("1.4.0");
    }
    // Runs after each row: whatever the fake service found wrong with a request fails the row,
    // even when the test itself looked only at the result.
    void cleanup() { QVERIFY2(service_.problems().isEmpty(), qPrintable(service_.problems().join("; "))); }
    void cleanupTestCase()
    {
        // These settings belong to the process and not to this object, so they are taken back by
        // hand.
        AppUpdater::temporaryFolder.clear();
        setSigningKey(QByteArray());
        AppLog::reset();
    }

    // An empty U() means no offer. The running version is 1.4.0 in each row, and a row that
    // expects nothing differs from a good feed in the one point its name gives, so that point
    // alone can be the reason.
    void parseUpdate_data()
    {
        QTest::addColumn<Json>("feed");
        QTest::addColumn<std::optional<UpdateInfo>>("expected");
        using U = std::optional<UpdateInfo>;
        // A complete platform entry, shared by several rows. Its address differs from the
        // top-level ones, so the result shows which of the two was taken.
        const Json entry = {{"url", "https://dl/e.exe"}, {"signature", "c2ln"}};
        QTest::newRow("top level") << Json{{"version", "1.5"},
                                           {"url", "https://dl/a.exe"},
                                           {"signature", "c2ln"},
                                           {"notes", "n"}}
                                   << U(UpdateInfo{"1.5", "https://dl/a.exe", "c2ln", "n"});
        // Also shows that the parts are compared as numbers: 10 is more than 4, while as text
        // "1.10" would sort before "1.4.0".
        QTest::newRow("leading v dropped, body as notes")
            << Json{{"version", "v1.10"}, {"body", "b"}, {"platforms", {{"windows-x86_64", entry}}}}
            << U(UpdateInfo{"1.10", "https://dl/e.exe", "c2ln", "b"});
        // Only a small v is dropped. "V2" is no number and counts as 0, which makes the version
        // 0.0 and so older than 1.4.0.
        QTest::newRow("capital V counts as 0") << Json{{"version", "V2.0"}, {"url", "u"}, {"signature", "s"}} << U();
        QTest::newRow("same version") << Json{{"version", "1.4.0"}, {"url", "u"}, {"signature", "s"}} << U();
        QTest::newRow("older") << Json{{"version", "1.3.9"}, {"url", "u"}, {"signature", "s"}} << U();
        // A missing part counts as 0, so 1.4 equals 1.4.0, and an equal version is no offer.
        QTest::newRow("1.4 is not newer than 1.4.0")
            << Json{{"version", "1.4"}, {"url", "u"}, {"signature", "s"}} << U();
        QTest::newRow("no version") << Json{{"url", "u"}, {"signature", "s"}} << U();
        QTest::newRow("version not a text")
            << Json{{"version", Json::array()}, {"url", "u"}, {"signature", "s"}} << U();
        // An entry that is an object decides alone: its missing url ends the matter although the
        // top level has one.
        QTest::newRow("entry without url does not fall back")
            << Json{{"version", "2"},
                    {"url", "top"},
                    {"signature", "s"},
                    {"platforms", {{"windows-x86_64", {{"signature", "s"}}}}}}
            << U();
        // The plain Windows key holds a text here, so the search goes on to the key with the -nsis
        // ending.
        QTest::newRow("nsis entry when the first is not an object")
            << Json{{"version", "2"}, {"platforms", {{"windows-x86_64", "x"}, {"windows-x86_64-nsis", entry}}}}
            << U(UpdateInfo{"2", "https://dl/e.exe", "c2ln", std::nullopt});
        // Only a Linux entry is present. It is not used for Windows and does not keep the top
        // level from being used.
        QTest::newRow("platforms without entries: top level")
            << Json{{"version", "2"}, {"url", "top"}, {"signature", "s"}, {"platforms", {{"linux", entry}}}}
            << U(UpdateInfo{"2", "top", "s", std::nullopt});
        // Three sources of notes compete: the entry's are ignored, the top-level notes are blank,
        // and so the body is taken.
        QTest::newRow("notes never from the entry, blank notes fall back")
            << Json{{"version", "2"},
                    {"notes", "  "},
                    {"body", "b"},
                    {"platforms", {{"windows-x86_64", {{"url", "u"}, {"signature", "s"}, {"notes", "entry"}}}}}}
            << U(UpdateInfo{"2", "u", "s", "b"});
        QTest::newRow("blank signature") << Json{{"version", "2"}, {"url", "u"}, {"signature", " "}} << U();
        // A JSON number is accepted as a version and becomes the text "2", unlike the array above.
        QTest::newRow("number version") << Json{{"version", 2}, {"url", "u"}, {"signature", "s"}}
                                        << U(UpdateInfo{"2", "u", "s", std::nullopt});
    }
    void parseUpdate()
    {
        QFETCH(Json, feed);
        QFETCH(std::optional<UpdateInfo>, expected);
        // Compares the whole optional, so both an offer where none is due and a wrong field in a
        // right offer fail.
        QCOMPARE(AppUpdater::parseUpdate(feed, QStringLiteral("1.4.0")), expected);
    }

    void feedRequest()
    {
        // A token is set on purpose: without one, the missing authorization header checked below
        // would prove nothing.
        authToken = QStringLiteral("secret-token");
        service_.routeJson(feedPath, Json{{"version", "2.0.0"}, {"url", "https://dl/a.exe"}, {"signature", "c2ln"}});
        const auto info = check();
        // Cleared before the first check, since a failing QVERIFY leaves the function at once and
        // the token would stay set for later tests.
        authToken.clear();
        QVERIFY(info);
        QCOMPARE(info->version, QStringLiteral("2.0.0"));
        const FakeRequest *request = service_.lastRequest(feedPath);
        QVERIFY(request);
        QCOMPARE(request->method, QByteArray("GET"));
        QCOMPARE(request->queryValue("platform"), QStringLiteral("windows"));
        QVERIFY(request->hasQueryKey("_s"));
        QVERIFY(request->header("authorization").isEmpty());
        QCOMPARE(request->header("user-agent"), QByteArray("VelmoraDesktop/1.4.0"));
    }

    // Draws the line between "nothing to offer" and "failed": 204 and JSON without a version give
    // no offer, while a body that cannot be read and an error status throw.
    void feedAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("204") << 204 << QByteArray() << "none";
        QTest::newRow("array") << 200 << QByteArray("[1,2]") << "none";
        QTest::newRow("object without version") << 200 << QByteArray("{\"url\":\"u\"}") << "none";
        QTest::newRow("bad json") << 200 << QByteArray("{not json") << "FormatError";
        // Well-formed JSON with 100,000 arrays inside each other. It has to be refused as a format
        // error rather than use up the stack of a parser that calls itself for each level.
        QTest::newRow("nested too deep") << 200
                                         << QByteArray("{\"version\":" + QByteArray(100'000, '[')
                                                       + QByteArray(100'000, ']') + "}")
                                         << "FormatError";
        // The byte 0xff cannot occur in UTF-8. The rest of the object is well-formed, so the
        // encoding is the only thing to refuse.
        QTest::newRow("not UTF-8") << 200 << QByteArray("{\"version\":\"2\xff\"}") << "FormatError";
        QTest::newRow("500") << 500 << QByteArray("{\"message\":\"down\"}") << "HttpError(500, HTTP 500)";
        QTest::newRow("404") << 404 << QByteArray() << "HttpError(404, HTTP 404)";
    }
    void feedAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        // The handler refers to the locals of this function, which is fine as check() below does
        // not return before the exchange is over.
        service_.route(feedPath, [&](const FakeRequest &) {
            FakeResponse r;
            r.status = status;
            r.body = body;
            r.headers = {{"Content-Type", "application/json"}};
            return r;
        });
        // Turns the outcome into one word, so that offers, empty answers and errors fit one
        // column. An exception of another type is not caught and fails the row.
        QString got;
        try {
            got = check() ? QStringLiteral("offer") : QStringLiteral("none");
        } catch (const FormatError &) {
            got = QStringLiteral("FormatError");
        } catch (const HttpError &e) {
            got = QString::fromStdString(e.what());
        }
        QCOMPARE(got, expected);
    }

    void feedAddressThatDoesNotParseIsNotSent()
    {
        // The signing's strict parse refuses a blank: sent tolerantly, the
        // feed request would leave unsigned.
        service_.routeJson(QStringLiteral("/wp-json/wp/v2/windows update"), Json{{"version", "2.0.0"}});
        QVERIFY_THROWS_EXCEPTION(FormatError,
                                 velmora::waitFor(AppUpdater::check(service_.url("/wp-json/wp/v2/windows update"))));
        // The route above would have answered, so an empty request list shows that the address was
        // refused before sending and not by the service.
        QVERIFY(service_.requests().isEmpty());
    }

    void feedFollowsRedirects()
    {
        // Two hops, the first with a body of its own that must not reach the feed.
        service_.route(feedPath, [](const FakeRequest &) {
            // The body is HTML. If any of it were joined to the feed's body, the JSON would no
            // longer parse and check() would throw.
            FakeResponse r = FakeResponse::redirect(302, "/moved/once");
            r.body = "<html>moved</html>";
            return r;
        });
        service_.route(QStringLiteral("/moved/once"),
                       [](const FakeRequest &) { return FakeResponse::redirect(301, "/moved/feed.json"); });
        service_.routeJson(QStringLiteral("/moved/feed.json"),
                           Json{{"version", "2.0.0"}, {"url", "https://dl/a.exe"}, {"signature", "c2ln"}});
        // Repeated, as a mix-up between the body of one hop and the next may depend on timing and
        // need not show the first time.
        for (int i = 0; i < 20; ++i)
            QVERIFY(check());
    }

    void feedRedirectLoopFails()
    {
        // The feed leads to a, a to b and b back to a, so no answer ever comes. The updater has to
        // give up by itself, and with a NetworkError.
        service_.route(feedPath, [](const FakeRequest &) { return FakeResponse::redirect(302, "/loop/a"); });
        service_.route(QStringLiteral("/loop/a"),
                       [](const FakeRequest &) { return FakeResponse::redirect(307, "/loop/b"); });
        service_.route(QStringLiteral("/loop/b"),
                       [](const FakeRequest &) { return FakeResponse::redirect(308, "/loop/a"); });
        QVERIFY_THROWS_EXCEPTION(NetworkError, check());
    }

    void feedTimeLimitCoversTheBody()
    {
        const auto saved = AppUpdater::feedTimeout;
        AppUpdater::feedTimeout = 300ms;
        service_.route(feedPath, [](const FakeRequest &) {
            // The padding makes the body longer than 64 bytes, so it needs at least nine pieces of
            // 8 bytes. With eight pauses of 50 ms after the 200 ms for the head, it takes about
            // 600 ms against a limit of 300 ms. No single pause comes near the limit, so a limit
            // that started anew with each piece would not end this.
            FakeResponse r = FakeResponse::json(Json{{"version", "2.0.0"}, {"padding", std::string(64, 'x')}});
            r.headDelay = 200ms; // head in time...
            r.chunkBytes = 8; // ...but the body trickles past the whole limit
            r.chunkDelay = 50ms;
            return r;
        });
        QVERIFY_THROWS_EXCEPTION(TimeoutError, check());
        AppUpdater::feedTimeout = saved;
    }

    void installVerifiesThenHandsOver()
    {
        // Sent as four pieces of 50,000 bytes with pauses, so that progress is reported more than
        // once.
        service_.route(QStringLiteral("/files/setup.exe"), [this](const FakeRequest &) {
            FakeResponse r;
            r.body = installer_;
            r.chunkBytes = 50'000;
            r.chunkDelay = 5ms;
            return r;
        });
        // The comment holds text outside ASCII, so the global signature verifies only if the
        // comment is treated as UTF-8 on both sides.
        const QString signature = makeSignature(installer_, key_, true, QStringLiteral("نسخه 2, version 2.0.0")).text();
        QString handed;
        QByteArray contentAtHandOver;
        // The file is read inside the hook, the moment at which its content counts. What becomes
        // of the path once the hook has returned is not part of this check.
        onInstallUpdate = [&](QString path) -> QCoro::Task<> {
            handed = path;
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            contentAtHandOver = f.readAll();
            co_return;
        };
        QList<QPair<qint64, std::optional<qint64>>> progress;
        velmora::waitFor(
            AppUpdater::install(infoFor("/files/setup.exe", signature), [&](qint64 got, std::optional<qint64> total) {
                progress.append({got, total});
            }));
        // A fresh folder of its own in the temporary folder, only for this user.
        QCOMPARE(installerFolders().size(), 1);
        // The folder's name is not known beforehand, but the file's name follows from the offered
        // version.
        const QString file = QDir(temp_->path()).filePath(installerFolders()[0] + "/Velmora-update-2.0.0.exe");
        QVERIFY(QFileInfo(file).isFile());
        const QFileInfo folder(QFileInfo(file).absolutePath());
        QCOMPARE(folder.absoluteDir().absolutePath(), QDir(temp_->path()).absolutePath());
        QVERIFY(folder.fileName().startsWith("Velmora-update-"));
        // Neither the group nor others may read or enter the folder; the mask leaves the owner's
        // bits out of the comparison.
        QCOMPARE(folder.permissions() & (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther),
                 QFile::Permissions());
        QVERIFY(contentAtHandOver == installer_);
        QVERIFY(progress.size() >= 2);
        QCOMPARE(progress.last().first, qint64(installer_.size()));
        for (qsizetype i = 0; i < progress.size(); ++i) {
            // The total is the announced length and is the same in each call, while the count must
            // grow strictly: a repeated or falling count fails.
            QCOMPARE(progress[i].second, std::optional<qint64>(installer_.size()));
            if (i)
                QVERIFY(progress[i].first > progress[i - 1].first);
        }
        // The download goes out without credentials, though with the app's user agent.
        QVERIFY(service_.lastRequest("/files/setup.exe")->header("authorization").isEmpty());
        QCOMPARE(service_.lastRequest("/files/setup.exe")->header("user-agent"), QByteArray("VelmoraDesktop/1.4.0"));

        // A second install never writes into the first one's folder.
        velmora::waitFor(AppUpdater::install(infoFor("/files/setup.exe", signature), {}));
        // The first folder is still there, so two in all means that the second install made its
        // own.
        QCOMPARE(installerFolders().size(), 2);
    }

    // Another process of this user swaps the verified installer, or writes
    // into it, between the check and the start: what is handed over to be
    // started is still what was checked.
    void installerCannotBeSwappedBeforeItStarts()
    {
        serveInstaller();
        const QString signature = makeSignature(installer_, key_, true, "version 2.0.0").text();
        const QByteArray evil = "an older installer, or worse";
        QByteArray startedContent;
        // Starts as true, and startedContent starts empty, so both checks at the end fail if the
        // hook never ran.
        bool writable = true;
        // The hook runs after the signature check and before a start, which is just the gap this
        // test is about. It changes the file under its name in the folder, but reads through the
        // path it was given; the two need not be the same.
        onInstallUpdate = [&](QString path) -> QCoro::Task<> {
            const QString file =
                QDir(temp_->path()).filePath(installerFolders().value(0) + "/Velmora-update-2.0.0.exe");
            // Written in place where the file lets it, then replaced by a rename.
            {
                QFile inPlace(file);
                if (inPlace.open(QIODevice::ReadWrite))
                    inPlace.write(evil);
            }
            // A rename needs no write access to the old file, only to the folder, so it can
            // succeed where writing in place was refused.
            const QString swap = file + ".swap";
            {
                QFile other(swap);
                other.open(QIODevice::WriteOnly);
                other.write(evil);
            }
            ::rename(QFile::encodeName(swap).constData(), QFile::encodeName(file).constData());
            // Read only after both attempts, and before the write below, which would change the
            // content if it were let through.
            QFile started(path);
            if (started.open(QIODevice::ReadOnly))
                startedContent = started.readAll();
            QFile write(path);
            // Unbuffered, so that a write the system refuses fails in write() itself and not later
            // on closing. Opening alone does not count as writable; the whole text must have been
            // taken.
            writable = write.open(QIODevice::ReadWrite | QIODevice::Unbuffered) && write.write(evil) == evil.size();
            co_return;
        };
        velmora::waitFor(AppUpdater::install(infoFor("/files/setup.exe", signature), {}));
        // Compared with the signed installer, so the swapped text fails here, and so does an empty
        // read.
        QVERIFY(startedContent == installer_);
        QVERIFY(!writable);
    }

    void installerWithoutLength()
    {
        // A plain server that answers without a length and ends the body by closing.
        QTcpServer plain;
        QVERIFY(plain.listen(QHostAddress::LocalHost));
        connect(&plain, &QTcpServer::newConnection, this, [&] {
            QTcpSocket *socket = plain.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                // Neither a length nor chunked encoding: in HTTP/1.1 the end of the connection
                // then marks the end of the body. disconnectFromHost() closes only after the
                // pending bytes are written.
                socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
                socket->write(installer_);
                socket->disconnectFromHost();
            });
        });
        const QString signature = makeSignature(installer_, key_, true, "version 2.0.0").text();
        onInstallUpdate = [](QString) -> QCoro::Task<> { co_return; };
        QList<std::optional<qint64>> totals;
        qint64 last = 0;
        // Plain http is accepted here because the address is the machine itself;
        // plainHttpRefused() covers other hosts.
        const UpdateInfo info{"2.0.0", QStringLiteral("http://127.0.0.1:%1/setup.exe").arg(plain.serverPort()),
                              signature, std::nullopt};
        velmora::waitFor(AppUpdater::install(info, [&](qint64 got, std::optional<qint64> total) {
            totals << total;
            last = got;
        }));
        QVERIFY(!totals.isEmpty());
        // Without a length there is no total to report, and an empty optional says so instead of a
        // 0 or a guess.
        QCOMPARE(totals.first(), std::nullopt);
        QCOMPARE(last, qint64(installer_.size()));
    }

    void rejectedInstallerIsDeleted_data()
    {
        QTest::addColumn<QString>("signature");
        QTest::addColumn<QString>("message");
        // The rows differ in what is wrong: the key, the file, the encoding, or only the version
        // in the comment. The text must name the right cause, so one general refusal would not do.
        QTest::newRow("another key") << makeSignature(installer_, SigningKey::random(), true, "version 2.0.0").text()
                                     << "SignatureException: signed with another key";
        // The right key over other content, so the refusal has to come from comparing with the
        // downloaded file.
        QTest::newRow("another file") << makeSignature("other", key_, false, "version 2.0.0").text()
                                      << "SignatureException: signature does not match the file";
        QTest::newRow("garbage") << "***"
                                 << "SignatureException: bad signature encoding";
        // A good signature of the installer, but made for an older version.
        QTest::newRow("signed for an older version")
            << makeSignature(installer_, key_, true, "timestamp:1700000000\tfile:setup.exe\tversion 1.9.0").text()
            << "SignatureException: signed for another version";
        QTest::newRow("no version signed")
            << makeSignature(installer_, key_, true, "timestamp:1700000000\tfile:setup.exe\thashed").text()
            << "SignatureException: signed for no version";
    }

    void signedVersion_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("version"); // empty: none signed
        // What the rows add up to: the small-letter word "version" standing alone, one blank, then
        // a number that runs up to a blank, a tab or the end. It may stand anywhere in the
        // comment, but only once.
        QTest::newRow("the form") << "version 1.2.3"
                                  << "1.2.3";
        QTest::newRow("after a name") << "Velmora version 1.2.0"
                                      << "1.2.0";
        QTest::newRow("among fields") << "timestamp:1\tversion 2.0.0\thashed"
                                      << "2.0.0";
        // The whole text after the blank is given back, not just its numeric part, so it can be
        // compared with an offer that has the same suffix.
        QTest::newRow("suffixes kept") << "version 2.0.0-beta.1+7"
                                       << "2.0.0-beta.1+7";
        // Everything else signs no version.
        QTest::newRow("minisign's own comment") << "timestamp:1700000000\tfile:setup.exe\thashed"
                                                << "";
        QTest::newRow("no word") << "installer 0.0.1 (x64)"
                                 << "";
        QTest::newRow("v alone") << "v0.0.1"
                                 << "";
        QTest::newRow("equals sign") << "Version=0.0.1"
                                     << "";
        QTest::newRow("colon") << "version: 1.2.3"
                               << "";
        QTest::newRow("capital") << "Version 1.2.3"
                                 << "";
        QTest::newRow("leading v") << "version v2.0.0"
                                   << "";
        QTest::newRow("two blanks") << "version  2.0.0"
                                    << "";
        // The comma belongs to no version and is not cut off, so the form is broken rather than
        // read as 2.0.0.
        QTest::newRow("glued after") << "version 2.0.0, replaces 1.9"
                                     << "";
        QTest::newRow("sentence end") << "version 2.0.0."
                                      << "";
        QTest::newRow("glued before") << "new-version 2.0.0"
                                      << "";
        // With two versions there is no telling which one the file is, so neither is taken.
        QTest::newRow("two in the form") << "version 2.0.0 after version 1.9"
                                         << "";
        // Repeating the form is refused even where both agree: it is the number of mentions that
        // counts, not whether they conflict.
        QTest::newRow("the same twice") << "version 2.0.0 version 2.0.0"
                                        << "";
        // The second mention would not count as a version by itself, yet it makes the first one
        // void.
        QTest::newRow("one more spelt otherwise") << "version 2.0.0 Version:1.9.0"
                                                  << "";
        QTest::newRow("no number") << "version two"
                                   << "";
    }
    void signedVersion()
    {
        QFETCH(QString, comment);
        QFETCH(QString, version);
        // No version and an empty one look the same here, which suits the empty expected column.
        QCOMPARE(AppUpdater::signedVersion(comment).value_or(QString()), version);
    }

    // The accepting case beside the refusals below: the same installer, key and style of comment,
    // so a refusal there comes from the version and not from the setup.
    void installerSignedForTheOfferedVersion()
    {
        serveInstaller();
        bool called = false;
        noteInstall(called);
        const QString signature =
            makeSignature(installer_, key_, true, "timestamp:1700000000\tfile:setup.exe\tversion 2.0.0").text();
        velmora::waitFor(AppUpdater::install(infoFor("/files/setup.exe", signature, "2.0.0"), {}));
        QVERIFY(called);
    }

    // A good signature of an installer whose comment does not sign the
    // offered version: an older installer must not pass for a newer one.
    void installerNotSignedForTheOfferedVersion_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("message");
        // The two texts keep apart a comment that names no usable version and one that names a
        // different version.
        const QString none = "SignatureException: signed for no version";
        const QString other = "SignatureException: signed for another version";
        QTest::newRow("minisign's own comment") << "timestamp:1700000000\tfile:setup.exe\thashed"
                                                << "99.0.0" << none;
        QTest::newRow("no word") << "installer 0.0.1 (x64)"
                                 << "99.0.0" << none;
        QTest::newRow("v alone") << "v0.0.1"
                                 << "99.0.0" << none;
        QTest::newRow("equals sign") << "Version=0.0.1"
                                     << "99.0.0" << none;
        // Even the offered number itself does not help when it is not in the exact form.
        QTest::newRow("colon") << "timestamp:1700000000\tfile:setup.exe\tversion: 99.0.0"
                               << "99.0.0" << none;
        QTest::newRow("two versions") << "version 2.0.0, replaces version 1.9.0"
                                      << "2.0.0" << none;
        QTest::newRow("an older one") << "version 1.9.0"
                                      << "2.0.0" << other;
        // A newer version than the offered one is refused too: the signed version has to be the
        // offered one, not at least that.
        QTest::newRow("a newer one") << "version 2.0.1"
                                     << "2.0.0" << other;
        // Compared as written: "2.0" is not "2.0.0" here, although the feed's check for a newer
        // version counts a missing part as 0.
        QTest::newRow("another spelling of the same") << "version 2.0"
                                                      << "2.0.0" << other;
        // Offered and signed alike, but not newer than the running 1.4.0.
        QTest::newRow("the running version") << "version 1.4.0"
                                             << "1.4.0"
                                             << "SignatureException: signed for a version that is not newer";
        QTest::newRow("an older version") << "version 1.0.0"
                                          << "1.0.0"
                                          << "SignatureException: signed for a version that is not newer";
    }
    void installerNotSignedForTheOfferedVersion()
    {
        QFETCH(QString, comment);
        QFETCH(QString, offered);
        QFETCH(QString, message);
        serveInstaller();
        bool called = false;
        noteInstall(called);
        const QString signature = makeSignature(installer_, key_, true, comment).text();
        // The signature is good in each row, made with the right key over the served bytes, so
        // only the comment can bring about the refusal.
        QCOMPARE(signatureRefusal(infoFor("/files/setup.exe", signature, offered)), message);
        QVERIFY(!called);
        // The installer had been downloaded for the check, so an empty folder shows that both the
        // file and its own folder were removed.
        QVERIFY(installerFolders().isEmpty());
    }
    void rejectedInstallerIsDeleted()
    {
        QFETCH(QString, signature);
        QFETCH(QString, message);
        serveInstaller();
        bool called = false;
        noteInstall(called);
        QCOMPARE(signatureRefusal(infoFor("/files/setup.exe", signature)), message);
        QVERIFY(!called);
        QVERIFY(installerFolders().isEmpty());
        // The log gets the same text as the exception, so the reason for a refusal can be found
        // there afterwards.
        QVERIFY(readLog().contains(QStringLiteral("update signature rejected: ") + message));
    }

    // A feed or installer that could be swapped on the way (plain http from
    // another machine) is refused before anything reaches it, also as a
    // redirect's target.
    void plainHttpRefused_data()
    {
        QTest::addColumn<QString>("step"); // "feed" or "installer"
        QTest::addColumn<QString>("address"); // a path of the service, or a whole address
        QTest::addColumn<QString>("message");
        // The hosts named in the rows are never meant to be contacted: the refusal comes before a
        // connection, so the test needs no network.
        QTest::newRow("feed") << "feed"
                              << "http://update.example.org/wp-json/wp/v2/windows-update"
                              << "update feed: refused an address that is not https: "
                                 "http://update.example.org/wp-json/wp/v2/windows-update";
        // The first address is the local service, which may be plain http. The refusal must come
        // from looking at the redirect's target, and its text names that target.
        QTest::newRow("feed redirected") << "feed"
                                         << "/redirect"
                                         << "update feed: refused redirect to http://update.example.org/feed.json";
        QTest::newRow("installer") << "installer"
                                   << "http://dl.example.org/setup.exe"
                                   << "update installer: refused an address that is not https: "
                                      "http://dl.example.org/setup.exe";
        QTest::newRow("installer redirected") << "installer"
                                              << "/redirect"
                                              << "update installer: refused redirect to "
                                                 "http://update.example.org/feed.json";
    }
    void plainHttpRefused()
    {
        QFETCH(QString, step);
        QFETCH(QString, address);
        QFETCH(QString, message);
        // This function's name does not match the patterns in init(), which therefore left the
        // header check on. An installer request carries no client headers, so the check has to be
        // off for those rows.
        service_.setCheckClientHeaders(step == u"feed");
        service_.route(QStringLiteral("/redirect"), [](const FakeRequest &) {
            return FakeResponse::redirect(302, "http://update.example.org/feed.json");
        });
        // A path is completed to the service's address, a whole address is taken as it is.
        const QString url = address.startsWith(u'/') ? service_.url(address) : address;
        bool called = false;
        noteInstall(called);
        // Stays empty when nothing is thrown, so a request that was let through fails the
        // comparison below.
        QString got;
        try {
            if (step == u"feed")
                velmora::waitFor(AppUpdater::check(url));
            else
                velmora::waitFor(AppUpdater::install(
                    UpdateInfo{"2.0.0", url, makeSignature(installer_, key_, true, "version 2.0.0").text(), {}}, {}));
        } catch (const NetworkError &e) {
            // message() gives the text without the type's name, unlike what().
            got = e.message();
        }
        QCOMPARE(got, message);
        QVERIFY(!called);
        QVERIFY(installerFolders().isEmpty());
    }

    void noInstallerHook()
    {
        serveInstaller();
        // Signed without hashing first, the other of the two forms makeSignature() can make; it
        // has to be accepted as well.
        const QString signature = makeSignature(installer_, key_, false, "version 2.0.0").text();
        try {
            // init() has removed the hook, so the install gets through the download and the
            // signature check and fails only at the last step.
            velmora::waitFor(AppUpdater::install(infoFor("/files/setup.exe", signature), {}));
            QFAIL("installed");
        } catch (const StateError &e) {
            QCOMPARE(e.message(), QStringLiteral("installer launcher not set"));
        }
        // The verified file stays.
        const QStringList folders = installerFolders();
        QCOMPARE(folders.size(), 1);
        QVERIFY(QFile::exists(QDir(temp_->path()).filePath(folders[0] + "/Velmora-update-2.0.0.exe")));
    }

    void downloadFailures_data()
    {
        QTest::addColumn<FakeResponse>("response");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("expected");
        QTest::newRow("404") << FakeResponse::empty(404) << "2.0.0"
                             << "HttpError(404, HTTP 404)";
        // A 206 counts as success in HTTP but stands for a part of a file, so only a plain 200
        // will do.
        QTest::newRow("206 is not 200") << FakeResponse{206, {}, "x"} << "2.0.0"
                                        << "HttpError(206, HTTP 206)";
        // Announces 100,000 bytes, sends 10 and then falls silent with the connection open, so
        // only the stall limit can end it.
        FakeResponse stalled{200, {{"Content-Length", "100000"}}, QByteArray(10, 'x')};
        stalled.stallBody = true;
        QTest::newRow("stalled body") << stalled << "2.0.0"
                                      << "TimeoutError";
        // The version becomes part of the file name "Velmora-update-<version>.exe", so a separator
        // in it would lead out of the new folder.
        QTest::newRow("version with a separator") << FakeResponse{200, {}, "x"} << "2.0/../../x"
                                                  << "ArgumentError";
        // On Windows a colon in a path marks a drive or a stream of a file, so it has no place in
        // a file name.
        QTest::newRow("version with a colon") << FakeResponse{200, {}, "x"} << "C:2"
                                              << "ArgumentError";
        QTest::newRow("empty version") << FakeResponse{200, {}, "x"} << ""
                                       << "ArgumentError";
    }
    void downloadFailures()
    {
        QFETCH(FakeResponse, response);
        QFETCH(QString, version);
        QFETCH(QString, expected);
        const auto saved = AppUpdater::downloadStallTimeout;
        // Short only where the stall is the point, so that a slow turn of a
        // loaded machine never turns another answer into a stall.
        AppUpdater::downloadStallTimeout = expected == u"TimeoutError" ? 300ms : 60s;
        // The handler refers to the fetched response, which lives until the install below has
        // ended.
        service_.route(QStringLiteral("/files/setup.exe"), [&](const FakeRequest &) { return response; });
        onInstallUpdate = [](QString) -> QCoro::Task<> { co_return; };
        QString got;
        try {
            // The signature is a dummy that these rows must never get to: a SignatureException is
            // not caught here and would fail the test.
            velmora::waitFor(AppUpdater::install(infoFor("/files/setup.exe", "c2ln", version), {}));
        } catch (const HttpError &e) {
            got = QString::fromStdString(e.what());
        } catch (const TimeoutError &) {
            got = QStringLiteral("TimeoutError");
        } catch (const ArgumentError &) {
            got = QStringLiteral("ArgumentError");
        }
        // Put back before the first comparison, because a failing one returns at once and would
        // leave the short limit to later tests.
        AppUpdater::downloadStallTimeout = saved;
        QCOMPARE(got, expected);
        QVERIFY(installerFolders().isEmpty());
        // A bad version is refused before anything is fetched, not only when the file is to be
        // written.
        if (expected == u"ArgumentError")
            QCOMPARE(service_.requestCount("/files/setup.exe"), 0);
    }

    void installerSizeIsBounded_data()
    {
        QTest::addColumn<bool>("announced"); // a Content-Length, else chunked without end in sight
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("taken");
        // The installer has 200,000 bytes. The limits lie well below it, one byte below it and
        // exactly on it, so both a check that comes a byte late and one that refuses the limit
        // itself would show.
        QTest::newRow("announced larger") << true << qint64(100'000) << false;
        QTest::newRow("unannounced, larger") << false << qint64(100'000) << false;
        QTest::newRow("unannounced, one byte over") << false << qint64(199'999) << false;
        QTest::newRow("announced, exactly the limit") << true << qint64(200'000) << true;
        QTest::newRow("unannounced, exactly the limit") << false << qint64(200'000) << true;
    }
    void installerSizeIsBounded()
    {
        QFETCH(bool, announced);
        QFETCH(qint64, limit);
        QFETCH(bool, taken);
        service_.route(QStringLiteral("/files/setup.exe"), [&](const FakeRequest &) {
            FakeResponse r{200, {}, installer_};
            // Chunked encoding carries no length, so the size shows only while the bytes come in.
            // Otherwise the length is in the head and can be refused straight away.
            r.chunked = !announced;
            // Pieces of 16,384 bytes do not end on a limit: 100,000 falls inside the seventh (six
            // make 98,304) and 199,999 inside the thirteenth and last.
            r.chunkBytes = 16'384;
            return r;
        });
        const QString signature = makeSignature(installer_, key_, true, "version 2.0.0").text();
        bool called = false;
        noteInstall(called);
        const qint64 saved = AppUpdater::installerLimit;
        AppUpdater::installerLimit = limit;
        // The highest count reported. The callback runs on progress only, so it stays 0 when the
        // download is refused at the head.
        qint64 most = 0;
        QString error;
        try {
            velmora::waitFor(
                AppUpdater::install(infoFor("/files/setup.exe", signature),
                                    [&](qint64 got, std::optional<qint64>) { most = std::max(most, got); }));
        } catch (const AppError &e) {
            error = e.message();
        }
        // Restored before the checks, since each of them may leave the function.
        AppUpdater::installerLimit = saved;
        QCOMPARE(called, taken);
        if (taken) {
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QCOMPARE(most, qint64(installer_.size()));
        } else {
            // The text names the limit and not the size, which is unknown for a chunked download.
            QCOMPARE(error, QStringLiteral("update installer: larger than %1 bytes").arg(limit));
            // Never a byte past the limit on the disk, none at all when announced.
            QVERIFY(most <= limit);
            if (announced)
                QCOMPARE(most, qint64(0));
            QVERIFY(installerFolders().isEmpty());
        }
    }

    void installOnAFullDiskSaysSo()
    {
        service_.route(QStringLiteral("/files/setup.exe"), [this](const FakeRequest &) {
            // Four pieces of 16,384 bytes make exactly 64 KiB, so the first writes fit and a later
            // one fails, with part of the file already on the disk.
            FakeResponse r{200, {}, installer_};
            r.chunkBytes = 16'384;
            return r;
        });
        onInstallUpdate = [](QString) -> QCoro::Task<> { co_return; };
        // A good signature, so that nothing but the failed write can stop the install.
        const QString signature = makeSignature(installer_, key_, true, "version 2.0.0").text();
        QString error;
        {
            // No file of this process may grow past 64 KiB: a write past it
            // fails as one on a full disk does.
            FullDiskPast full(64 * 1024);
            // Makes sure the limit took hold; without it the install would succeed and the test
            // would fail for a misleading reason.
            QVERIFY(full.active());
            try {
                velmora::waitFor(AppUpdater::install(infoFor("/files/setup.exe", signature), {}));
            } catch (const AppError &e) {
                error = e.message();
            }
        }
        // Only the two ends of the text are compared, as the path between them holds a folder name
        // that is new each time. The checks stand outside the block, where files may grow again.
        QVERIFY2(error.endsWith(": no space left"), qPrintable(error));
        QVERIFY2(error.startsWith("cannot write "), qPrintable(error));
        QVERIFY(installerFolders().isEmpty());
    }

    // A download that stalls after Qt has reported the answer's own failure
    // and before its end: an installer labelled gzip that is not (Qt
    // reports the failure at its first bytes and the end only after the
    // last). Ending it there must not give the reply a second error, which
    // Qt warns of; the failure is the stall's.
    void installerStallsAfterTheAnswerFailed()
    {
        // Matches any warning, so the one Qt gives for a second error on a reply fails the test
        // even when the exception is the right one.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        service_.route(QStringLiteral("/files/setup.exe"), [&](const FakeRequest &) {
            FakeResponse r{200, {{"Content-Encoding", "gzip"}}, installer_};
            r.chunkBytes = 16'384;
            // An hour between pieces against a stall limit of 300 ms: the first piece arrives and
            // brings out the decoding failure, and the next never comes.
            r.chunkDelay = std::chrono::hours(1);
            return r;
        });
        onInstallUpdate = [](QString) -> QCoro::Task<> { co_return; };
        const auto saved = AppUpdater::downloadStallTimeout;
        AppUpdater::downloadStallTimeout = 300ms;
        QString got;
        try {
            velmora::waitFor(AppUpdater::install(infoFor("/files/setup.exe", "c2ln"), {}));
        } catch (const TimeoutError &) {
            got = QStringLiteral("TimeoutError");
        } catch (const AppError &e) {
            // Another failure is kept by its message, so the comparison below shows what came
            // instead of the timeout.
            got = e.message();
        }
        AppUpdater::downloadStallTimeout = saved;
        QCOMPARE(got, QStringLiteral("TimeoutError"));
        QVERIFY(installerFolders().isEmpty());
    }

    void feedAddressFromRoutes_data()
    {
        // Names and addresses in turn in one flat list, which the test below puts into a RouteMap
        // pair by pair.
        QTest::addColumn<QStringList>("routes");
        QTest::addColumn<QString>("expected");
        // The route of its own wins over one derived from app-setting when both are there.
        QTest::newRow("windows-update") << QStringList{"windows-update", "https://a/w", "app-setting", "https://a/s"}
                                        << "https://a/w";
        // Without that route the last part of the settings address is exchanged and the rest is
        // kept.
        QTest::newRow("derived") << QStringList{"app-setting", "https://a/wp-json/wp/v2/app-setting"}
                                 << "https://a/wp-json/wp/v2/windows-update";
        // This address does not end in app-setting, so there is nothing to exchange and it is
        // returned unchanged.
        QTest::newRow("settings route of another form")
            << QStringList{"app-setting", "https://a/settings"} << "https://a/settings";
        QTest::newRow("neither") << QStringList{"post-single", "https://a/p"} << "absent";
    }
    void feedAddressFromRoutes()
    {
        QFETCH(QStringList, routes);
        QFETCH(QString, expected);
        RouteMap map;
        // Steps by two and stops before a name that has no address after it.
        for (qsizetype i = 0; i + 1 < routes.size(); i += 2)
            map.insert(routes[i], routes[i + 1]);
        // The word "absent" stands for the empty optional, so that no address and an empty address
        // stay apart.
        QCOMPARE(updateEndpoint(map).value_or(QStringLiteral("absent")), expected);
    }

    void installerSwitchesAreFixed()
    {
        // Content and order are both compared, so a change to the switches has to be made here as
        // well. The first three make an Inno Setup installer run without windows or message boxes
        // and keep it from restarting the machine.
        QCOMPARE(installerSwitches(), (QStringList{"/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/UPDATE"}));
    }
};

// Runs with a QCoreApplication, so no display is needed. The .moc file is included below because
// the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestAppUpdater)
#include "tst_appupdater.moc"
