// The download manager: its file, names, scheduling, pause, resume, removal,
// shutdown and resumption, notices, the taskbar, the badge and the list model.

#include "downloadfixture.h"

#include "downloads/downloadlistmodel.h"

#include "core/links/mediaactions.h"
#include "core/store/storage.h"
#include "support/testutil.h"
#include "support/waits.h"

#include <QAbstractItemModelTester>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QSignalSpy>
#include <QTcpServer>

#include <atomic>

// Runs a real DownloadManager against a local file server, silent TCP servers and a recorded
// platform channel, and checks what it does to its list, its files and its model. A typical test
// writes a store file or none, starts the manager, acts on it, then compares the items, the stored
// JSON, the log or the channel's calls. The tests share one fixture and one manager pointer, both
// renewed around each test row, so a stored list must be written before the manager reads it.
// Tasks are waited for with the event loop running; effects that come later are polled.
Q_IMPORT_QML_PLUGIN(Velmora_DownloadsPlugin)

using namespace velmora;
using namespace velmora::testing;

// Qt Test runs the private slots in the order declared. A slot whose name ends in _data fills the
// table for the test of the same name, and init() and cleanup() then run around every row of it,
// not just around the whole test.
class TestDownloadManager : public QObject
{
    Q_OBJECT

private slots:
    void init() { fx_.setUp(); }
    // Also runs after a row that failed halfway, so the manager may still have jobs going. The
    // shutdown is awaited and the job count then polled down to 0 before the delete, since a job
    // can still be counted when shutdown() returns.
    void cleanup()
    {
        if (manager_) {
            velmora::waitFor(manager_->shutdown());
            QTRY_COMPARE(manager_->jobCount(), 0);
        }
        delete manager_;
        manager_ = nullptr;
        // collisions() sets this global by row. Putting it back here also covers a row that
        // stopped at a failed check; otherwise later tests would compare names without regard to
        // case.
        downloadnames::caseInsensitive = false;
        // The fixture goes last: until it is shut down, the manager still uses the fixture's
        // server and writes to its store.
        fx_.tearDown();
    }

    void unreadableFile_data();
    void unreadableFile();
    void listThatCannotBeReadIsKept();
    void eachSetAsideListKeepsItsOwnName();
    void interruptedItemsQueued();
    void collisions_data();
    void collisions();
    void addRules();
    void newestFirst();
    void lowerLimitStopsNothing();
    void pauseAndResume();
    void removal_data();
    void removal();
    void resumeAfterShutdown();
    void noticesAndTaskbar();
    void expiredRefreshedOnce();
    void badgeAndModel();
    void modelChangesByRows();
    void listReadWhileTheWindowRuns();
    void longListArrivesInBatches();
    void manyQueuedThatFailAtOnce();
    void listReadItemByItem_data();
    void listReadItemByItem();
    void writesOnlyWhatChanged();
    void failedSaveLogged();
    void showAndOpenFolder();
    void seenFromQml();
    void namesCannotMislead_data();
    void namesCannotMislead();

private:
    DownloadManager *start(int maxActive = 2, int connections = 4);
    // Waits only for the job to be gone, however it ended, so callers check the item's status
    // themselves. A timeout fails the test but returns from this helper alone, and the caller's
    // next lines still run.
    void waitEnded(const QString &id, int ms = 20000) { QTRY_VERIFY_WITH_TIMEOUT(!manager_->hasJob(id), ms); }
    void writeStore(const QByteArray &bytes);

    DownloadFixture fx_;
    // Owned by the tests and null between them. A test that deletes the manager itself must set
    // this to null or start another at once, because cleanup() shuts down and deletes whatever it
    // points at.
    DownloadManager *manager_ = nullptr;
};

// Returns once the list is loaded. The settings are set only where they differ from what init()
// read, because setting them writes the store and turns notices on. With "maxActive":1 and
// "connections":3 in the file, start(1, 3) leaves the file's "notify":0 in force, while start()
// would replace all three.
DownloadManager *TestDownloadManager::start(int maxActive, int connections)
{
    manager_ = new DownloadManager(nullptr);
    velmora::waitFor(manager_->init(fx_.support(), fx_.folder()));
    if (maxActive != manager_->settings().maxActive || connections != manager_->settings().connections)
        velmora::waitFor(manager_->setSettings(DownloadSettings{fx_.folder(), maxActive, connections, true}));
    return manager_;
}

// Replaces the whole file, as WriteOnly truncates it. The file closes when f goes out of scope, so
// the bytes are in place before the caller starts a manager. The folder must exist already, since
// opening a file does not create it.
void TestDownloadManager::writeStore(const QByteArray &bytes)
{
    QFile f(fx_.storePath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// moc reads "//" inside raw strings as a comment.
#ifndef Q_MOC_RUN

void TestDownloadManager::unreadableFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("keptAside");
    QTest::newRow("not json") << QByteArray("{\"items\": [") << true;
    QTest::newRow("a list") << QByteArray("[1,2]") << true;
    // Valid JSON of the wrong shape is not an unreadable file. The object under "items" holds no
    // objects, so it gives no entries, and settings that are a list leave the defaults, with
    // nothing set aside and nothing logged.
    QTest::newRow("items not a list") << QByteArray(R"({"items":{"a":1},"settings":[]})") << false;
    // Two whole items stand before the cut, yet the list must come out empty: what was read ahead
    // of the fault is dropped, not kept as half a list.
    QTest::newRow("cut short after whole items")
        << QByteArray(R"({"items":[{"id":"a","status":"paused"},{"id":"b","status":"paused"},{"id":"c")") << true;
    // The brackets balance, 300 opened and 300 closed, and the outer object is ended, so only the
    // depth of the nesting makes this one unreadable.
    QTest::newRow("too deep") << QByteArray(R"({"items":[{"id":"a","meta":)") + QByteArray(300, '[')
            + QByteArray(300, ']')
            + "}]}" << true;
    // The first object is complete and holds a good item, but more text follows it, which makes
    // the whole file unreadable.
    QTest::newRow("an item after the end")
        << QByteArray(R"({"items":[{"id":"a","status":"paused"}]}{"items":[]})") << true;
}

// Each row must end in the same state, an empty list with the default settings. Rows differ only
// in whether the old bytes are set aside as ".bad" and one line is logged.
void TestDownloadManager::unreadableFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, keptAside);
    writeStore(content);
    start();
    QVERIFY(manager_->items().isEmpty());
    QCOMPARE(manager_->settings(), (DownloadSettings{fx_.folder(), 2, 4, true}));
    QCOMPARE(QFileInfo::exists(fx_.storePath() + ".bad"), keptAside);
    QCOMPARE(logLines("downloads.json unreadable: ").size(), keptAside ? 1 : 0);
    // The next save writes a whole list; what could not be read stays aside.
    velmora::waitFor(manager_->save());
    const Json saved = readJsonFile(fx_.storePath());
    // The saved file must equal a list built afresh from the current settings, so nothing of the
    // unreadable content may leak into it.
    QCOMPARE(
        QByteArray::fromStdString(saved.dump()),
        QByteArray::fromStdString(Json{{"items", Json::array()}, {"settings", manager_->settings().toJson()}}.dump()));
    if (keptAside) {
        QFile bad(fx_.storePath() + ".bad");
        QVERIFY(bad.open(QIODevice::ReadOnly));
        // Read after the save above, so this also shows that writing the new list left the
        // set-aside bytes untouched.
        QCOMPARE(bad.readAll(), content);
    }
}

void TestDownloadManager::listThatCannotBeReadIsKept()
{
    // Every attempt to open the list fails (a sharing violation, a fault of
    // the disk): the list may be good, so it stays as it is and is never
    // written over this session.
    const QByteArray content = R"({"items":[{"id":"a","url":"http://127.0.0.1:1/a.mp4","status":"paused"}],)"
                               R"("settings":{"maxActive":1,"connections":3,"notify":0}})";
    writeStore(content);
    // attempt and pause are static hooks shared by the whole process. Both are kept here and put
    // back right after start(), since the replacement refers to the local counter and would also
    // make the second start below fail.
    const auto realAttempt = StoredFileRead::attempt;
    const auto pause = StoredFileRead::pause;
    // A pause of 1 ms between attempts keeps the repeated tries from slowing the test.
    StoredFileRead::pause = std::chrono::milliseconds(1);
    // Atomic because the list is read off the UI thread, so the count is raised on one thread and
    // read on another.
    std::atomic<int> tried = 0;
    StoredFileRead::attempt = [&tried](const QString &) {
        ++tried;
        StoredFileRead failed;
        failed.result = StoredFileRead::Result::Failed;
        failed.error = QStringLiteral("The process cannot access the file");
        return failed;
    };
    start();
    StoredFileRead::attempt = realAttempt;
    StoredFileRead::pause = pause;
    // A failed read is tried again up to the limit and no further.
    QCOMPARE(tried.load(), StoredFileRead::attempts);
    QVERIFY(manager_->items().isEmpty());
    // Both calls would normally write the file: the settings asked for here, 3 and 2, differ from
    // the 1 and 3 stored in it. The comparison below shows that the file still holds the old
    // values.
    velmora::waitFor(manager_->setSettings(DownloadSettings{fx_.folder(), 3, 2, true}));
    velmora::waitFor(manager_->save());
    QVERIFY(readJsonFile(fx_.storePath()) == Json::parse(content.toStdString()));
    QVERIFY(!QFileInfo::exists(fx_.storePath() + ".bad"));
    const QStringList lines = logLines("downloads.json unreadable: ");
    QCOMPARE(lines.size(), 1);
    QVERIFY2(
        lines[0].endsWith(
            "downloads.json unreadable: The process cannot access the file; kept as it is, not written this session"),
        qPrintable(lines[0]));

    // The next start reads it whole.
    velmora::waitFor(manager_->shutdown());
    delete manager_;
    // Asks for the very settings the file holds, so start() does not set them again and the list
    // is only read. The pointer to the deleted manager is replaced inside start() before anything
    // uses it.
    start(1, 3);
    QCOMPARE(manager_->items().size(), 1);
    QCOMPARE(manager_->settings().connections, 3);
}

// Two unreadable lists in a row: the first takes ".bad", and the second finds that name in use and
// takes ".bad.2", so the earlier one is not overwritten. The log line gives the reason and the
// name chosen.
void TestDownloadManager::eachSetAsideListKeepsItsOwnName()
{
    const auto readFile = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // One content for each reason in the log: the first is cut short and gives "not JSON", the
    // second parses but is a list and gives "not a JSON object".
    const QList<QByteArray> contents = {"{\"items\": [", "[1]"};
    for (const QByteArray &content : contents) {
        writeStore(content);
        start();
        QVERIFY(manager_->items().isEmpty());
        velmora::waitFor(manager_->shutdown());
        delete manager_;
        manager_ = nullptr;
    }
    QCOMPARE(readFile(fx_.storePath() + ".bad"), contents[0]);
    QCOMPARE(readFile(fx_.storePath() + ".bad.2"), contents[1]);
    const QStringList lines = logLines("downloads.json unreadable: ");
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].endsWith("downloads.json unreadable: not JSON, kept as downloads.json.bad"),
             qPrintable(lines[0]));
    QVERIFY2(lines[1].endsWith("downloads.json unreadable: not a JSON object, kept as downloads.json.bad.2"),
             qPrintable(lines[1]));
}

void TestDownloadManager::interruptedItemsQueued()
{
    // Two runs the last shutdown interrupted, and items that keep their status.
    const QString url = QStringLiteral("http://127.0.0.1:1/x.mp4");
    // The two-argument arg() fills %1 and %2 in one pass, so a percent sign in the folder's path
    // is not taken for a place to fill. The unknown status "weird" is read as paused, and
    // "notify":0 as false.
    writeStore(QStringLiteral(R"({"items":[
        {"id":"new","url":"%1","status":"downloading","filePath":"%2/a.mp4"},
        {"id":"old","url":"%1","status":"downloading","filePath":"%2/b.mp4"},
        {"id":"p","url":"%1","status":"paused"},
        {"id":"f","url":"%1","status":"failed","error":"خطا"},
        {"id":"c","url":"%1","status":"completed"},
        {"id":"x","url":"%1","status":"weird"}],
        "settings":{"maxActive":1,"connections":3,"notify":0}})")
                   .arg(url, fx_.folder())
                   .toUtf8());
    QTcpServer silent;
    start(1, 3);
    QCOMPARE(manager_->settings().connections, 3);
    QVERIFY(!manager_->settings().notify);
    QStringList statuses;
    for (const auto &item : manager_->items())
        statuses << item->id + u'=' + valueName(item->status);
    // One slot: the newest interrupted item runs again, the other waits.
    QCOMPARE(statuses,
             (QStringList{"new=downloading", "old=queued", "p=paused", "f=failed", "c=completed", "x=paused"}));
    QCOMPARE(*manager_->item("f")->error, QStringLiteral("خطا"));
    // The badge counts the running item and the queued one, 1 + 1, and leaves out the paused,
    // failed and completed items.
    QCOMPARE(MediaActions::instance()->activeDownloads(), 2);
}

// A name is taken if a file has it, if its ".part" file is there, or if a listed item points to
// it, even with no file on disk. The next free number from 2 up is then added before the
// extension. The extension comes from the link, film.MKV, in lower case.
void TestDownloadManager::collisions_data()
{
    QTest::addColumn<QStringList>("onDisk"); // files in the folder before
    QTest::addColumn<QStringList>("listed"); // file paths of items in the list (no file yet)
    QTest::addColumn<bool>("insensitive");
    QTest::addColumn<QStringList>("names"); // base names of the requests, in order
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("free") << QStringList{} << QStringList{} << false << QStringList{"Film"} << QStringList{"Film.mkv"};
    // Film.mkv on disk pushes the first request to (2). That item is then in the list, so the
    // second request passes over both names and gets (3).
    QTest::newRow("file there, two more") << QStringList{"Film.mkv"} << QStringList{} << false
                                          << QStringList{"Film", "Film"} << QStringList{"Film (2).mkv", "Film (3).mkv"};
    // The part file alone holds the name back; otherwise the new download would write into the
    // leftovers of another.
    QTest::newRow("part file alone") << QStringList{"Film.mkv.part"} << QStringList{} << false << QStringList{"Film"}
                                     << QStringList{"Film (2).mkv"};
    QTest::newRow("another item's path") << QStringList{} << QStringList{"Film.mkv"} << false << QStringList{"Film"}
                                         << QStringList{"Film (2).mkv"};
    QTest::newRow("case counts here") << QStringList{} << QStringList{"film.MKV"} << false << QStringList{"Film"}
                                      << QStringList{"Film.mkv"};
    QTest::newRow("case does not count on Windows")
        << QStringList{} << QStringList{"film.MKV"} << true << QStringList{"Film"} << QStringList{"Film (2).mkv"};
    // The slash and the colon each become an underscore and the dot and space at the end are
    // dropped, so "../a:b. " turns into ".._a_b" and cannot lead out of the folder.
    QTest::newRow("unsafe name") << QStringList{} << QStringList{} << false << QStringList{"../a:b. "}
                                 << QStringList{".._a_b.mkv"};
    // Windows reserves "nul" with any extension, so the name gets an underscore in front, here on
    // every platform.
    QTest::newRow("device name") << QStringList{} << QStringList{} << false << QStringList{"nul"}
                                 << QStringList{"_nul.mkv"};
    // One title with the accent composed, one with it apart: they look the same.
    const QString composed = QString::fromUtf16(u"Caf\u00E9");
    const QString apart = QString::fromUtf16(u"Cafe\u0301");
    // The first request gives the accent apart, but the name is stored composed. The second
    // request then meets the very same name and gets (2).
    QTest::newRow("same look, another form") << QStringList{} << QStringList{} << false << QStringList{apart, composed}
                                             << QStringList{composed + ".mkv", composed + " (2).mkv"};
    QTest::newRow("same look as a listed item") << QStringList{} << QStringList{apart + ".mkv"} << false
                                                << QStringList{composed} << QStringList{composed + " (2).mkv"};
    QTest::newRow("same look as a file there") << QStringList{apart + ".mkv"} << QStringList{} << false
                                               << QStringList{composed} << QStringList{composed + " (2).mkv"};
    // Three rules at once: the file there differs in case, has its accent apart and is only a part
    // file, and it still holds the name.
    QTest::newRow("same look, other case, on Windows") << QStringList{"CAFE\u0301.MKV.part"} << QStringList{} << true
                                                       << QStringList{composed} << QStringList{composed + " (2).mkv"};
}

void TestDownloadManager::collisions()
{
    QFETCH(QStringList, onDisk);
    QFETCH(QStringList, listed);
    QFETCH(bool, insensitive);
    QFETCH(QStringList, names);
    QFETCH(QStringList, expected);
    downloadnames::caseInsensitive = insensitive;
    // The manager is not started yet, so the folder has to be made here before files can be put in
    // it.
    QDir().mkpath(fx_.folder());
    for (const QString &name : onDisk) {
        QFile f(QDir(fx_.folder()).filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // The listed items are completed, so they start no job and only hold their paths. The "l" in
    // front of their ids keeps them apart from the requests, whose ids are plain numbers.
    Json items = Json::array();
    for (const QString &name : listed)
        items.push_back(Json{{"id", toStd("l" + name)},
                             {"status", "completed"},
                             {"filePath", toStd(QDir(fx_.folder()).filePath(name))}});
    writeStore(QByteArray::fromStdString(Json{{"items", items}}.dump()));
    start();
    // A link that nothing answers: the names are chosen when the item is added.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    QStringList got;
    // Requests are added one by one because each choice depends on the items added before it. All
    // of them use the same link, so only the name asked for differs.
    for (int i = 0; i < names.size(); ++i) {
        velmora::waitFor(manager_->add(DownloadFixture::request(
            QString::number(i), QStringLiteral("http://127.0.0.1:%1/v/film.MKV?x=1").arg(silent.serverPort()),
            names[i])));
        const auto item = manager_->item(QString::number(i));
        // Whatever the request was called, the file must lie directly in the download folder, and
        // the file name shown must be the one in its path.
        QCOMPARE(QFileInfo(item->filePath).absolutePath(), QFileInfo(fx_.folder()).absoluteFilePath());
        QCOMPARE(QFileInfo(item->filePath).fileName(), item->fileName);
        got << item->fileName;
    }
    QCOMPARE(got, expected);
}

// A link that is not for downloading refuses the whole request with ArgumentError and leaves no
// item behind. A bad subtitle link is only dropped, and the film is still added.
void TestDownloadManager::addRules()
{
    start();
    bool refused = false;
    try {
        // The error thrown inside the task comes out of waitFor(), so the test can catch it here.
        velmora::waitFor(manager_->add(DownloadFixture::request("a", "file:///etc/passwd")));
    } catch (const ArgumentError &e) {
        refused = e.message() == u"invalid url";
    }
    QVERIFY(refused);
    QVERIFY(manager_->items().isEmpty());

    fx_.serve("/f.mp4", 1000);
    AddDownload r = DownloadFixture::request("a", fx_.server->url("/f.mp4"));
    r.subtitleUrl = QStringLiteral("ftp://s/a.srt");
    r.label = QStringLiteral("فصل ۱ · قسمت ۲");
    r.meta = Json{{"positionKey", "5:s1:e2"}};
    velmora::waitFor(manager_->add(r));
    const auto item = manager_->item("a");
    QVERIFY(!item->subtitleUrl);
    QCOMPARE(item->label, r.label);
    QCOMPARE(fromStd(item->meta.dump()), QStringLiteral(R"({"positionKey":"5:s1:e2"})"));
    QVERIFY(item->createdAt > 1700000000);
    // Added items are saved before they start.
    QVERIFY(readJsonFile(fx_.storePath())["items"][0]["id"] == "a");
    waitEnded("a");
    QCOMPARE(item->status, DownloadStatus::Completed);
    // Adding a completed item again changes nothing.
    velmora::waitFor(manager_->add(DownloadFixture::request("a", fx_.server->url("/other.mp4"))));
    // item was fetched before the second add with the same id. Its link is still /f.mp4, so the
    // entry was neither changed nor replaced by the new request.
    QCOMPARE(item->url, fx_.server->url("/f.mp4"));
    QCOMPARE(item->status, DownloadStatus::Completed);
    QCOMPARE(manager_->items().size(), 1);
}

void TestDownloadManager::newestFirst()
{
    // The first two run long enough for the other three to be added meanwhile
    // (3 s and 6 s, far more than adding takes on a loaded machine), and end
    // apart, so that one slot at a time comes free.
    for (const char *name : {"/a", "/b", "/c", "/d", "/e"})
        fx_.serve(name, name[1] == 'a' || name[1] == 'b' ? 600000 : 200000).bytesPerSecond = name[1] == 'a' ? 200000
            : name[1] == 'b'                                                                                ? 100000
                                                                                                            : 0;
    // The fourth line of sizes and speeds above works out as 600000 bytes at 200000 a second for
    // "/a", about 3 s, and at 100000 for "/b", about 6 s. The others have no such limit, so they
    // pass quickly through the slot that "/a" frees while "/b" still holds the other.
    start(2);
    QStringList started;
    // One download may ask for the same path several times, so only the first request of each path
    // is noted. The list is thus the order in which the downloads started.
    connect(fx_.server.get(), &FileServer::requestReceived, this, [&](const QString &path) {
        if (!started.contains(path))
            started << path;
    });
    for (const char *name : {"a", "b", "c", "d", "e"})
        velmora::waitFor(manager_->add(DownloadFixture::request(name, fx_.server->url(QStringLiteral("/") + name))));
    // The first two start at once; then the newest waiting item goes next.
    QCOMPARE(manager_->item("a")->status, DownloadStatus::Downloading);
    QCOMPARE(manager_->item("b")->status, DownloadStatus::Downloading);
    QCOMPARE(manager_->item("e")->status, DownloadStatus::Queued);
    QTRY_COMPARE_WITH_TIMEOUT(manager_->activeCount(), 0, 20000);
    // The first two race to the server; the rest follow one at a time.
    QCOMPARE(started.size(), 5);
    QStringList first = started.mid(0, 2);
    first.sort();
    QCOMPARE(first, (QStringList{"/a", "/b"}));
    // "e" was added last and goes first, then "d", then "c": the waiting items are taken from the
    // top of the list, not in the order they were added.
    QCOMPARE(started.mid(2), (QStringList{"/e", "/d", "/c"}));
}

void TestDownloadManager::lowerLimitStopsNothing()
{
    for (const char *name : {"/a", "/b", "/c", "/d"})
        fx_.serve(name, 300000).bytesPerSecond = 1 << 20;
    start(3);
    for (const char *name : {"a", "b", "c", "d"})
        velmora::waitFor(manager_->add(DownloadFixture::request(name, fx_.server->url(QStringLiteral("/") + name))));
    // Three jobs run when the limit falls from 3 to 1. They keep their slots, and a new one may
    // start only once fewer than one runs: with two or one left, "d" still waits.
    velmora::waitFor(manager_->setSettings(DownloadSettings{fx_.folder(), 1, 4, true}));
    QVERIFY(manager_->hasJob("a") && manager_->hasJob("b") && manager_->hasJob("c"));
    // "d" waits until no job runs at all.
    while (manager_->hasJob("a") || manager_->hasJob("b") || manager_->hasJob("c")) {
        QCOMPARE(manager_->item("d")->status, DownloadStatus::Queued);
        // Lets the event loop run, since the server and the jobs live on it. The test of hasJob()
        // and the check of "d" happen with no events in between, so they see the same moment.
        QTest::qWait(5);
    }
    waitEnded("d");
    QCOMPARE(manager_->item("d")->status, DownloadStatus::Completed);
}

// The server accepts connections but never replies, so "a" stays in its single slot for as long as
// the test needs. In the saved list "b" is first, as the newer of the two.
void TestDownloadManager::pauseAndResume()
{
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    const QString url = QStringLiteral("http://127.0.0.1:%1/x.mp4").arg(silent.serverPort());
    start(1);
    velmora::waitFor(manager_->add(DownloadFixture::request("a", url)));
    velmora::waitFor(manager_->add(DownloadFixture::request("b", url)));
    // A queued item pauses without a job.
    QCOMPARE(manager_->item("b")->status, DownloadStatus::Queued);
    manager_->pause("b");
    QCOMPARE(manager_->item("b")->status, DownloadStatus::Paused);
    QVERIFY(!manager_->hasJob("b"));
    // A quick pause and resume starts the new job only after the old one ended.
    manager_->pause("a");
    manager_->resume("a");
    // The old job still winds down, so the resumed item can only queue, and the job that hasJob()
    // reports is the old one. Starting at once would put two jobs on the same part file.
    QCOMPARE(manager_->item("a")->status, DownloadStatus::Queued);
    QVERIFY(manager_->hasJob("a"));
    QTRY_COMPARE(manager_->item("a")->status, DownloadStatus::Downloading);
    // The pause and resume are saved a moment later.
    QTRY_VERIFY(readJsonFile(fx_.storePath())["items"][0]["status"] == "paused");
}

void TestDownloadManager::removal_data()
{
    QTest::addColumn<bool>("deleteFiles");
    QTest::newRow("from the list only") << false;
    QTest::newRow("with the files") << true;
}

void TestDownloadManager::removal()
{
    QFETCH(bool, deleteFiles);
    fx_.serve("/done.mp4", 1000);
    fx_.serve("/done.srt", 100);
    // Slowed to 100000 bytes a second so that it is still running when it is removed.
    fx_.serve("/slow.mp4", 1 << 20).bytesPerSecond = 100000;
    start();
    AddDownload r = DownloadFixture::request("done", fx_.server->url("/done.mp4"), "Done");
    r.subtitleUrl = fx_.server->url("/done.srt");
    velmora::waitFor(manager_->add(r));
    waitEnded("done");
    // The shared pointer keeps the item alive after it leaves the list, so its paths can still be
    // read below.
    const auto done = manager_->item("done");
    velmora::waitFor(manager_->add(DownloadFixture::request("slow", fx_.server->url("/slow.mp4"), "Slow")));
    const auto slow = manager_->item("slow");
    // Waits for the first bytes, so that a part file exists for the removal to deal with.
    QTRY_VERIFY(slow->downloaded > 0);

    // A finished download leaves the list either way; only deleteFiles decides whether the film
    // and its subtitle go from the disk too.
    velmora::waitFor(manager_->remove("done", deleteFiles));
    QCOMPARE(QFileInfo::exists(done->filePath), !deleteFiles);
    QCOMPARE(QFileInfo::exists(*done->subtitlePath), !deleteFiles);

    // The part file of a running item goes a moment after the item.
    auto removing = manager_->remove("slow", deleteFiles);
    // The task has run up to its first wait when remove() returns: the item is already out of the
    // list, but its job has not ended, so the part file is still there.
    QVERIFY(!manager_->item("slow"));
    QVERIFY(QFileInfo::exists(slow->partPath()));
    velmora::waitFor(std::move(removing));
    // The part file goes in both rows, even when only the list entry was to be removed.
    QVERIFY(!QFileInfo::exists(slow->partPath()));
    QVERIFY(manager_->items().isEmpty());
    QCOMPARE(readJsonFile(fx_.storePath())["items"].size(), 0u);
}

void TestDownloadManager::resumeAfterShutdown()
{
    const qint64 size = 24 << 20;
    fx_.serve("/big.mkv", size).bytesPerSecond = 4 << 20;
    fx_.serve("/two.mkv", 2 << 20).bytesPerSecond = 1 << 20;
    start(2, 4);
    velmora::waitFor(manager_->add(DownloadFixture::request("big", fx_.server->url("/big.mkv"), "Big")));
    velmora::waitFor(manager_->add(DownloadFixture::request("two", fx_.server->url("/two.mkv"), "Two")));
    // Both downloads must be well under way but not finished, so that each has written bytes to
    // save and bytes left to fetch.
    QTRY_VERIFY(manager_->item("big")->downloaded > (4 << 20) && manager_->item("two")->downloaded > 100000);
    velmora::waitFor(manager_->shutdown());
    QTRY_COMPARE(manager_->jobCount(), 0);
    delete manager_;
    manager_ = nullptr;

    // The file holds both as downloading, with the bytes that are in their part files.
    const Json saved = readJsonFile(fx_.storePath());
    QList<QPair<qint64, qint64>> expectedRanges;
    // Compares the saved counts with the part files. For each segment, the done bytes from its
    // start must already be the server's bytes, since the next run skips them without fetching
    // them again.
    for (const Json &item : saved["items"]) {
        QVERIFY(item["status"] == "downloading");
        const QString part = fromStd(item["filePath"].get<std::string>()) + ".part";
        QFile f(part);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const quint64 seed = 7;
        qint64 written = 0;
        for (const Json &s : item["segments"]) {
            const qint64 start = s["start"], done = s["done"];
            written += done;
            QVERIFY(f.seek(start));
            QCOMPARE(f.read(done) == FileServer::content(seed, start, done), true);
            // The range the next run should ask for. For a segment from 0 to 6291455 with 1048576
            // bytes done, it is 1048576 to 6291455; the end is inclusive, as in an HTTP range.
            if (item["id"] == "big")
                expectedRanges << QPair<qint64, qint64>{start + done, s["end"].get<qint64>()};
        }
        QVERIFY(written > 0);
    }
    QCOMPARE(expectedRanges.size(), 4);

    // Forgets the first run's requests, so that only those of the second run are compared below.
    fx_.server->clearRecords();
    fx_.server->file("/big.mkv").bytesPerSecond = 0;
    start(2, 4);
    QCOMPARE(manager_->item("big")->status, DownloadStatus::Downloading);
    QCOMPARE(manager_->item("two")->status, DownloadStatus::Downloading);
    waitEnded("big");
    waitEnded("two");
    QCOMPARE(manager_->item("big")->status, DownloadStatus::Completed);
    QVERIFY(DownloadFixture::sameBytes(manager_->item("big")->filePath, 7, size));
    QVERIFY(DownloadFixture::sameBytes(manager_->item("two")->filePath, 7, 2 << 20));
    // No probe again: each range continued from its written bytes.
    QStringList asked, wanted;
    for (const SeenRequest &r : fx_.server->requests()) {
        if (r.path == u"/big.mkv")
            asked << QString::fromLatin1(r.range);
    }
    for (const auto &[from, to] : expectedRanges) {
        // A segment that was finished has its start plus its done bytes one past its end, so from
        // is greater than to and no request is expected for it.
        if (from <= to)
            wanted << QStringLiteral("bytes=%1-%2").arg(from).arg(to);
    }
    // The connections reach the server in no fixed order, so both lists are sorted before they are
    // compared.
    asked.sort();
    wanted.sort();
    QCOMPARE(asked, wanted);
}

void TestDownloadManager::noticesAndTaskbar()
{
    fx_.serve("/a.mp4", 400000).bytesPerSecond = 1 << 20;
    start();
    AddDownload r = DownloadFixture::request("a", fx_.server->url("/a.mp4"));
    r.label = QStringLiteral("قسمت ۲");
    velmora::waitFor(manager_->add(r));
    // While it runs, the ticks give a smoothed speed; it is 0 once the job ends.
    const auto item = manager_->item("a");
    QTRY_VERIFY(item->speed > 0);
    // The shift binds tighter than the comparison, so the bound is 20 MiB a second, far above the
    // 1 MiB the server gives. A speed beyond it would mean the smoothing let a burst through.
    QVERIFY(item->speed < 20 << 20);
    waitEnded("a");
    QCOMPARE(item->speed, 0);
    QCOMPARE(fx_.calls("notify"), QStringList{QStringLiteral("title=دانلود تمام شد;body=فیلم a · قسمت ۲;")});
    const QStringList progress = fx_.calls("setProgress");
    // The taskbar gets several progress values and one final -1 that clears it. A value equal to
    // the one before is not sent again, which the loop below checks pair by pair.
    QVERIFY2(progress.size() >= 3, qPrintable(progress.join(u' ')));
    QCOMPARE(progress.last(), QStringLiteral("-1"));
    QCOMPARE(progress.count("-1"), 1);
    for (qsizetype i = 1; i < progress.size(); ++i)
        QVERIFY(progress[i] != progress[i - 1]);

    // Without notices nothing is shown; the taskbar is cleared at shutdown.
    velmora::waitFor(manager_->setSettings(DownloadSettings{"  ", 2, 4, false}));
    QCOMPARE(manager_->settings().folder, fx_.folder());
    fx_.serve("/b.mp4", 1000);
    velmora::waitFor(manager_->add(DownloadFixture::request("b", fx_.server->url("/b.mp4"))));
    waitEnded("b");
    QCOMPARE(fx_.calls("notify").size(), 1);
    // Drops the earlier calls, so the only thing left to see is the -1 that shutdown() sends, even
    // with no download running.
    fx_.channel->clear();
    velmora::waitFor(manager_->shutdown());
    QCOMPARE(fx_.calls("setProgress"), QStringList{"-1"});
}

// The first link has expired, so the manager calls onExpired once, and the handler puts in another
// link and resumes. That link is served by nothing and fails too; the item must then stay failed
// as "expired" and not ask for a refresh again, or the two would go round for ever.
void TestDownloadManager::expiredRefreshedOnce()
{
    ServedFile &f = fx_.serve("/a.mp4", 1000);
    f.expireAfter = 0;
    f.expireStatus = 410;
    start();
    int calls = 0;
    manager_->onExpired = [this, &calls](std::shared_ptr<DownloadItem> item) -> QCoro::Task<> {
        ++calls;
        // What the refresh does: a new link, then resume.
        manager_->setUrl(item->id, fx_.server->url("/still-gone.mp4"));
        manager_->resume(item->id);
        co_return;
    };
    velmora::waitFor(manager_->add(DownloadFixture::request("a", fx_.server->url("/a.mp4"))));
    // Waits for the new link first. Otherwise waitEnded() could return at the end of the first
    // job, before the resumed one has started.
    QTRY_VERIFY(manager_->item("a")->url.endsWith("/still-gone.mp4"));
    waitEnded("a");
    QTRY_COMPARE(manager_->item("a")->status, DownloadStatus::Failed);
    // Gives a second refresh time to show itself; it would change the status or raise the count of
    // calls.
    QTest::qWait(50);
    QCOMPARE(manager_->item("a")->status, DownloadStatus::Failed);
    QCOMPARE(*manager_->item("a")->error, QStringLiteral("expired"));
    QCOMPARE(calls, 1);
}

void TestDownloadManager::badgeAndModel()
{
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    const QString url = QStringLiteral("http://127.0.0.1:%1/x.mp4").arg(silent.serverPort());
    start(1);
    DownloadListModel *model = manager_->model();
    // Checks the model's signals against its contents on every change, and turns each
    // inconsistency into a failed test.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy running(model, &DownloadListModel::runningCountChanged);
    QSignalSpy badge(MediaActions::instance(), &MediaActions::activeDownloadsChanged);

    velmora::waitFor(manager_->add(DownloadFixture::request("a", url)));
    velmora::waitFor(manager_->add(DownloadFixture::request("b", url)));
    QCOMPARE(inserted.size(), 2);
    // Argument 1 of rowsInserted is the first new row, so the second add went in at row 0 and
    // pushed "a" down to row 1.
    QCOMPARE(inserted[1][1].toInt(), 0); // the newest at the top
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->index(0).data(DownloadListModel::IdRole).toString(), QStringLiteral("b"));
    QCOMPARE(model->index(1).data(DownloadListModel::StatusRole).toInt(), int(DownloadListModel::Downloading));
    QCOMPARE(model->index(0).data(DownloadListModel::StatusRole).toInt(), int(DownloadListModel::Queued));
    QCOMPARE(model->index(0).data(DownloadListModel::ProgressRole).toDouble(), 0.0);
    // One item runs and one is queued, and both count as running, as they do in the badge. Pausing
    // both moves them to stoppedCount() below.
    QCOMPARE(model->runningCount(), 2);
    QCOMPARE(MediaActions::instance()->activeDownloads(), 2);

    manager_->pause("a");
    manager_->pause("b");
    QCOMPARE(model->runningCount(), 0);
    QCOMPARE(model->stoppedCount(), 2);
    QCOMPARE(MediaActions::instance()->activeDownloads(), 0);
    QVERIFY(!running.isEmpty() && !badge.isEmpty());

    velmora::waitFor(manager_->remove("a", false));
    QCOMPARE(removed.size(), 1);
    // "a" is the older item and sits at row 1 below "b", so that is the row reported as removed.
    QCOMPARE(removed[0][1].toInt(), 1);
    QCOMPARE(model->count(), 1);
    QCOMPARE(model->roleNames().value(DownloadListModel::ExpiredRole), QByteArray("expired"));
}

// A long list and a progress tick: the rows that changed get a data change
// of their own, the rest nothing, and the model is never reset.
void TestDownloadManager::modelChangesByRows()
{
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    const QString url = QStringLiteral("http://127.0.0.1:%1/x.mp4").arg(silent.serverPort());
    Json items = Json::array();
    // All 300 items are paused, so no job changes a row behind the test's back.
    for (int i = 0; i < 300; ++i) {
        items.push_back(Json{{"id", "i" + std::to_string(i)},
                             {"url", url.toStdString()},
                             {"status", "paused"},
                             {"total", 1000},
                             {"downloaded", 10}});
    }
    writeStore(dumpJson(Json{{"items", items}}));
    // Must come before the signal spies: the file has no settings, so start(1) sets them, and
    // whatever that emits is not to be counted.
    start(1);
    DownloadListModel *model = manager_->model();
    QCOMPARE(model->rowCount(), 300);
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);

    manager_->item("i120")->downloaded = 500;
    manager_->item("i121")->downloaded = 600;
    manager_->item("i200")->speed = 4096;
    // The fields above are set directly, without a signal, so onProgress() has to find the changed
    // rows itself. Neighbours 120 and 121 are reported as one range and row 200 as another, hence
    // two signals for three rows. A changed speed alone is enough.
    manager_->onProgress();
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed[0][0].toModelIndex().row(), 120);
    QCOMPARE(changed[0][1].toModelIndex().row(), 121);
    QCOMPARE(changed[1][0].toModelIndex().row(), 200);
    QCOMPARE(changed[1][1].toModelIndex().row(), 200);
    QCOMPARE(model->index(120).data(DownloadListModel::ProgressRole).toDouble(), 0.5);
    changed.clear();
    // A second tick with nothing changed in between must stay silent, so the rows of a long list
    // are not redrawn for nothing.
    manager_->onProgress();
    QCOMPARE(changed.size(), 0);

    // A status change touches its row; removals and adds are rows of their own.
    manager_->resume("i7");
    QVERIFY(!changed.isEmpty());
    for (const auto &args : changed) {
        QCOMPARE(args[0].toModelIndex().row(), 7);
        QCOMPARE(args[1].toModelIndex().row(), 7);
    }
    velmora::waitFor(manager_->remove("i42", false));
    velmora::waitFor(manager_->add(DownloadFixture::request("new", url)));
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed[0][1].toInt(), 42);
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted[0][1].toInt(), 0);
    QCOMPARE(model->rowCount(), 300);
    QCOMPARE(model->index(0).data(DownloadListModel::IdRole).toString(), QStringLiteral("new"));
    // Removing i42 moves i43 up to row 42, and the new item at the top moves it back to row 43.
    // The total is 300 - 1 + 1, again 300.
    QCOMPARE(model->index(43).data(DownloadListModel::IdRole).toString(), QStringLiteral("i43"));
    QCOMPARE(reset.size(), 0);
}

// The list is read off the UI thread: init hands the event loop back at once,
// and what needs the list (adding, the settings, saving) waits for it, so
// nothing read is lost or written over.
void TestDownloadManager::listReadWhileTheWindowRuns()
{
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    const QString url = QStringLiteral("http://127.0.0.1:%1/x.mp4").arg(silent.serverPort());
    Json items = Json::array();
    for (int i = 0; i < 2000; ++i)
        items.push_back(Json{{"id", "i" + std::to_string(i)}, {"url", url.toStdString()}, {"status", "completed"}});
    writeStore(dumpJson(Json{{"items", items}, {"settings", Json{{"maxActive", 1}}}}));

    manager_ = new DownloadManager(nullptr);
    // Starts init() without waiting for it. The two checks below run before the event loop does,
    // so they see the manager with its list still unread.
    spawn(manager_->init(fx_.support(), fx_.folder()));
    QVERIFY(!manager_->isLoaded());
    QVERIFY(manager_->items().isEmpty());
    bool added = false;
    // The manager, the link and the flag are passed as parameters, which the coroutine copies into
    // its own frame. Captures would belong to the lambda, which is gone when this statement ends,
    // while the coroutine still waits for the list.
    spawn([](DownloadManager *m, QString url, bool *done) -> QCoro::Task<> {
        auto adding = m->add(DownloadFixture::request("new", url));
        co_await std::move(adding);
        *done = true;
    }(manager_, url, &added));
    spawn(manager_->save());
    QTRY_VERIFY_WITH_TIMEOUT(added, 20000);
    QVERIFY(manager_->isLoaded());
    // The 2000 items of the file and the one added during the read. The new one stands at the top
    // and i0 follows, so the late add neither lost nor reordered what was read.
    QCOMPARE(manager_->items().size(), 2001);
    QCOMPARE(manager_->items().first()->id, QStringLiteral("new"));
    QCOMPARE(manager_->settings().maxActive, 1);
    velmora::waitFor(manager_->save());
    const Json saved = readJsonFile(fx_.storePath());
    QCOMPARE(saved["items"].size(), size_t(2001));
    QVERIFY(saved["items"][1]["id"] == "i0");
    QCOMPARE(manager_->model()->rowCount(), 2001);
}

// A long list joins the model batch by batch while it is read: rows
// inserted at the end in the file's order, never a reset, complete once
// loaded. Meanwhile a pause and a removal act on the rows already there, a
// save waits, and the file is never written until the whole list is in.
void TestDownloadManager::longListArrivesInBatches()
{
    const int n = 20000;
    Json items = Json::array();
    for (int i = 0; i < n; ++i)
        items.push_back(Json{{"id", "i" + std::to_string(i)},
                             {"url", "http://127.0.0.1:1/x.mp4"},
                             {"status",
                              i == 1           ? "queued"
                                  : i % 3 == 0 ? "completed"
                                               : "paused"},
                             {"total", 1000},
                             {"downloaded", i % 3 == 0 ? 1000 : 10}});
    const QByteArray original = dumpJson(Json{{"items", items}, {"settings", Json{{"maxActive", 1}}}});
    writeStore(original);
    // Reads the file as it is on disk at that moment, to see whether the manager has written it.
    const auto stored = [&] {
        QFile f(fx_.storePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    // Built by hand instead of through start(), because the signals must be connected before
    // init() begins to read.
    manager_ = new DownloadManager(nullptr);
    DownloadListModel *model = manager_->model();
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    int inserts = 0;
    bool atEnd = true;
    connect(model, &QAbstractItemModel::rowsInserted, this, [&](const QModelIndex &, int, int last) {
        ++inserts;
        // The model already counts the new rows when rowsInserted arrives, so a batch added at the
        // end has its last row at rowCount() - 1.
        atEnd = atEnd && last == model->rowCount() - 1;
    });
    int changesWhileLoading = 0;
    bool fileKept = true;
    bool saved = false;
    connect(manager_, &DownloadManager::changed, this, [&] {
        if (manager_->isLoaded() || model->rowCount() == 0)
            return;
        fileKept = fileKept && stored() == original;
        // The count goes up before the calls below, so if one of them emits changed() again, the
        // nested call returns here and does not act a second time.
        if (changesWhileLoading++ > 0)
            return;
        // The first batch is in: act on its rows.
        spawn([](DownloadManager *m, bool *done) -> QCoro::Task<> {
            auto saving = m->save();
            co_await std::move(saving);
            *done = true;
        }(manager_, &saved));
        // i1 is the only queued item in the file. Paused while the rest is still being read, it
        // must not be started when the load completes.
        manager_->pause("i1");
        spawn(manager_->remove("i2", false));
    });
    spawn(manager_->init(fx_.support(), fx_.folder()));
    QTRY_VERIFY_WITH_TIMEOUT(manager_->isLoaded(), 60000);
    QVERIFY(fileKept);
    QVERIFY2(changesWhileLoading > 1, qPrintable(QString::number(changesWhileLoading)));
    QTRY_VERIFY_WITH_TIMEOUT(saved, 60000);
    QCOMPARE(reset.size(), 0);
    QCOMPARE(removed.size(), 1);
    QVERIFY(inserts > 1);
    QVERIFY(atEnd);
    QCOMPARE(model->rowCount(), n - 1);
    QCOMPARE(manager_->items().size(), qsizetype(n - 1));
    // With i2 removed, rows 0 and 1 hold i0 and i1, and every later row holds the item numbered
    // one higher: row 2 has i3, and the last row, 19998, has i19999.
    for (int row = 0; row < n - 1; ++row) {
        const QString id = QStringLiteral("i%1").arg(row < 2 ? row : row + 1);
        QCOMPARE(model->index(row).data(DownloadListModel::IdRole).toString(), id);
    }
    QCOMPARE(manager_->item("i1")->status, DownloadStatus::Paused);
    QCOMPARE(manager_->settings().maxActive, 1);
    // The save asked for during the load wrote the full list with both changes in it: i1 paused
    // and i2 gone.
    const Json written = readJsonFile(fx_.storePath());
    QCOMPARE(written["items"].size(), size_t(n - 1));
    QVERIFY(written["items"][1]["status"] == "paused");
    QVERIFY(written["items"][2]["id"] == "i3");
    QVERIFY(written["items"][n - 2]["id"] == "i" + std::to_string(n - 1));
}

// The list is read item by item from its place in the file: what the
// whole file's parse gives is what the list holds (the last of a repeated
// key, only the objects of "items", braces and quotes inside strings).
void TestDownloadManager::manyQueuedThatFailAtOnce()
{
    // Queued entries that cannot start (no file path) fail before their
    // first wait, each one as the one before it ends: all of them end
    // failed, one after another, without a start inside a start.
    const int n = 20000;
    Json items = Json::array();
    for (int i = 0; i < n; ++i)
        items.push_back(
            Json{{"id", "q" + std::to_string(i)}, {"url", "http://127.0.0.1:1/x.mp4"}, {"status", "queued"}});
    writeStore(dumpJson(Json{{"items", items}, {"settings", Json{{"maxActive", 2}}}}));
    // The file already allows 2, so start(2) sets nothing and the queued items begin to fail
    // straight from the load. If each start were nested in the end of the one before, the calls
    // would go thousands deep and exhaust the stack.
    start(2);
    const auto allFailed = [&] {
        const auto listed = manager_->items();
        // The size is checked first, because all_of() is also true for an empty list.
        return listed.size() == n && std::all_of(listed.begin(), listed.end(), [](const auto &item) {
                   return item->status == DownloadStatus::Failed;
               });
    };
    QTRY_VERIFY_WITH_TIMEOUT(allFailed(), 60000);
    QCOMPARE(manager_->activeCount(), 0);
}

void TestDownloadManager::listReadItemByItem_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<int>("maxActive");
    // The brackets, braces and the escaped quote lie inside strings, so they must not end an item
    // or the list. The first id reads a]}"{ once unescaped.
    QTest::newRow("spaces and strings with brackets")
        << QByteArray(" \n{ \"items\" : [ {\"id\":\"a]}\\\"{\",\"title\":\"[{\"} ,\r\n{\"id\":\"b\"}\t] ,"
                      "\"settings\":{\"maxActive\":3} }\n")
        << QStringList{"a]}\"{", "b"} << 3;
    // Only objects directly in the list count. The number, the string and the null are passed
    // over, and the object inside the inner list is not taken either.
    QTest::newRow("not objects among the items")
        << QByteArray(R"({"items":[1,"x",{"id":"a"},[{"id":"no"}],null,{"id":"b"}]})") << QStringList{"a", "b"} << 2;
    // The second "items" replaces the first entirely instead of adding to it, and the settings
    // between the two still apply.
    QTest::newRow("a repeated key: the last counts")
        << QByteArray(R"({"items":[{"id":"old"}],"settings":{"maxActive":4},"items":[{"id":"new"}]})")
        << QStringList{"new"} << 4;
    // The values of the object are read like the elements of a list: the one that is an object
    // becomes an item, the number 2 is passed over and the keys are ignored.
    QTest::newRow("items as an object") << QByteArray(R"({"items":{"k":{"id":"a"},"l":2}})") << QStringList{"a"} << 2;
    // Only "items" at the top level counts, not the one nested in "other", and the settings may
    // come first.
    QTest::newRow("settings before the items")
        << QByteArray(R"({"settings":{"maxActive":5},"other":{"items":[{"id":"no"}]},"items":[{"id":"a"}]})")
        << QStringList{"a"} << 5;
    QTest::newRow("no items") << QByteArray(R"({"settings":{"maxActive":1}})") << QStringList{} << 1;
    // The lone byte 0xFF is not valid UTF-8. It becomes U+FFFD, and the file is still read, not
    // set aside.
    QTest::newRow("malformed UTF-8 replaced")
        << QByteArray("{\"items\":[{\"id\":\"a\xff\"}]}") << QStringList{QStringLiteral("a\uFFFD")} << 2;
}

void TestDownloadManager::listReadItemByItem()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, ids);
    QFETCH(int, maxActive);
    writeStore(content);
    // Not through start(), whose default of 2 would overwrite the limit read from the file before
    // the check below sees it.
    manager_ = new DownloadManager(nullptr);
    velmora::waitFor(manager_->init(fx_.support(), fx_.folder()));
    QStringList read;
    for (const auto &item : manager_->items())
        read << item->id;
    QCOMPARE(read, ids);
    QCOMPARE(manager_->settings().maxActive, maxActive);
    QVERIFY(!QFileInfo::exists(fx_.storePath() + ".bad"));
}

// A save with nothing changed since the last write writes nothing; any
// change, also of one item's counts, writes the list again.
void TestDownloadManager::writesOnlyWhatChanged()
{
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    const QString url = QStringLiteral("http://127.0.0.1:%1/x.mp4").arg(silent.serverPort());
    start(1);
    velmora::waitFor(manager_->add(DownloadFixture::request("a", url)));
    velmora::waitFor(manager_->add(DownloadFixture::request("b", url)));
    manager_->pause("a");
    manager_->pause("b");
    velmora::waitFor(manager_->save());
    QTRY_COMPARE(manager_->jobCount(), 0);
    // Saved again after the jobs have ended, because their end may still change an item. From here
    // on the file matches the manager's state, which the marker checks depend on.
    velmora::waitFor(manager_->save());
    const QByteArray written = [&] {
        QFile f(fx_.storePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QVERIFY(!written.isEmpty());

    // A marker in place of the list shows whether the next save wrote.
    const auto mark = [&] { writeStore("marker"); };
    const auto content = [&] {
        QFile f(fx_.storePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    mark();
    velmora::waitFor(manager_->save());
    QCOMPARE(content(), QByteArray("marker"));

    // Set directly on the item, with no call that tells the manager, so save() must notice the
    // difference by itself.
    manager_->item("b")->downloaded = 77;
    velmora::waitFor(manager_->save());
    // Parses without throwing: if the marker were still there, the result would not be an object
    // and the next check would fail.
    const Json saved = Json::parse(content().toStdString(), nullptr, false);
    QVERIFY(saved.is_object());
    QVERIFY(saved["items"][0]["id"] == "b");
    QVERIFY(saved["items"][0]["downloaded"] == 77);
    // The unchanged item is written as it was.
    const Json before = Json::parse(written.toStdString(), nullptr, false);
    QVERIFY(saved["items"][1] == before["items"][1]);

    mark();
    // No save() follows: setSettings() has written the file itself by the time its task is done.
    velmora::waitFor(manager_->setSettings(DownloadSettings{fx_.folder(), 3, 4, true}));
    QVERIFY(readJsonFile(fx_.storePath())["settings"]["maxActive"] == 3);
}

void TestDownloadManager::failedSaveLogged()
{
    start();
    // The list's place is taken by a folder: every write fails and is logged.
    QDir().mkpath(fx_.storePath());
    velmora::waitFor(manager_->save());
    velmora::waitFor(manager_->save());
    // The second save has nothing new to store but tries again and logs again: a failed write does
    // not count as written.
    QCOMPARE(logLines("downloads save failed: ").size(), 2);
}

void TestDownloadManager::showAndOpenFolder()
{
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    start();
    QStringList opened;
    // Takes the place of the call that would open a file manager, and notes which folder was asked
    // for.
    manager_->folderOpener = [&opened](const QString &folder) {
        opened << folder;
        return true;
    };
    velmora::waitFor(manager_->openFolder());
    QCOMPARE(opened, QStringList{fx_.folder()});
    // The folder is there after the call, although nothing has been downloaded into it.
    QVERIFY(QFileInfo(fx_.folder()).isDir());

    velmora::waitFor(manager_->add(
        DownloadFixture::request("a", QStringLiteral("http://127.0.0.1:%1/x.mp4").arg(silent.serverPort()))));
    const auto item = manager_->item("a");
    // The finished file does not exist yet, so the part file is shown. Once the test creates the
    // file under its final name, the same call shows that one instead.
    velmora::waitFor(manager_->showInFolder("a"));
    QFile finished(item->filePath);
    QVERIFY(finished.open(QIODevice::WriteOnly));
    finished.close();
    velmora::waitFor(manager_->showInFolder("a"));
    QCOMPARE(fx_.calls("reveal"), (QStringList{item->filePath + ".part", item->filePath}));
}

void TestDownloadManager::seenFromQml()
{
    // QML reaches the one manager as a singleton, with its list and settings.
    manager_ = DownloadManager::instance();
    velmora::waitFor(manager_->init(fx_.support(), fx_.folder()));
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(R"(import QtQml
import Velmora.Downloads
QtObject {
    property int rows: DownloadManager.items.count
    property int running: DownloadManager.items.runningCount
    property int connections: DownloadManager.settings.connections
    property string folder: DownloadManager.settings.folder
    property bool downloading: DownloadListModel.Downloading === 1
    property QtObject mgr: DownloadManager
})",
                      QUrl());
    // Creating the object evaluates its bindings. The check on Downloading pins that status to the
    // number 1 as QML sees it.
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("mgr").value<QObject *>(), manager_);
    QCOMPARE(object->property("rows").toInt(), 0);
    QCOMPARE(object->property("connections").toInt(), 4);
    QVERIFY(object->property("downloading").toBool());
    velmora::waitFor(manager_->setSettings(DownloadSettings{fx_.folder(), 2, 8, true}));
    // The binding took the new value without the object being made again, so the settings announce
    // their change to QML.
    QCOMPARE(object->property("connections").toInt(), 8);
    QCOMPARE(object->property("folder").toString(), fx_.folder());
    // Shut down here because cleanup() skips a null pointer, and the pointer is cleared so that
    // cleanup() does not delete the shared manager.
    velmora::waitFor(manager_->shutdown());
    manager_ = nullptr; // the process-wide one stays
}

#endif // Q_MOC_RUN

// The extension is taken from the link only if it suits a download: .scr and .lnk become .mp4,
// while .zip and .mkv stay. In the last row 200 letters of two bytes are cut to 118, or 236 bytes;
// with ".mkv" and ".part" that makes 245, which leaves 10 of the 255 for a number such as " (2)".
void TestDownloadManager::namesCannotMislead_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path"); // of the link
    QTest::addColumn<QString>("expected");
    // U+202E makes the text after it display from right to left, which can disguise a program's
    // extension as a harmless one. It is taken out of the name, and the link's .scr is not used.
    QTest::newRow("reversed program name") << QString::fromUtf16(u"Invoice\u202E4pm") << "/v/a.scr"
                                           << "Invoice4pm.mp4";
    QTest::newRow("shortcut") << "Film"
                              << "/v/Film.lnk?x=1"
                              << "Film.mp4";
    QTest::newRow("subtitle archive") << "Film"
                                      << "/v/subs.zip"
                                      << "Film.zip";
    // 200 letters of two bytes each: cut to what fits beside a number, an
    // extension and ".part" in 255 bytes.
    QTest::newRow("long persian title") << QString(200, u'ف') << "/v/a.mkv" << QString(118, u'ف') + ".mkv";
}

void TestDownloadManager::namesCannotMislead()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    start();
    QTcpServer silent; // nothing answers: the name is chosen when the item is added
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    velmora::waitFor(manager_->add(
        DownloadFixture::request("n", QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()) + path, name)));
    const auto item = manager_->item("n");
    QTEST(item->fileName, "expected");
    // The file system takes the name (the job may have made the file already).
    QFile unfinished(item->filePath + ".part");
    // Append keeps the bytes a running job may have written, and the file is made if it is not
    // there. The ".part" name is the longest one the download uses, so if this opens, the shorter
    // final name fits too.
    QVERIFY2(unfinished.open(QIODevice::WriteOnly | QIODevice::Append), qPrintable(unfinished.errorString()));
}

// Runs with a core application only: the jobs, servers and timers need an event loop, but no
// window or display.
QTEST_GUILESS_MAIN(TestDownloadManager)
#include "tst_downloadmanager.moc"
