#include "core/base/applog.h"
#include "core/base/errors.h"
#include "core/base/tasks.h"
#include "core/store/storage.h"
#include "support/fulldisk.h"
#include "support/qmlwarnings.h"
#include "support/waits.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

#include <sys/resource.h>

using namespace velmora;
using velmora::testing::FullDiskPast;
using namespace std::chrono_literals;

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

std::unique_ptr<Storage> openStore(const QString &folder)
{
    return std::unique_ptr<Storage>(velmora::waitFor(Storage::open(folder)));
}

} // namespace

// An object whose signal a coroutine waits for.
class Pinger : public QObject
{
    Q_OBJECT

signals:
    void ping();
};

class TestStorage : public QObject
{
    Q_OBJECT

private slots:
    void init() { Storage::writeDelay = 60ms; }
    void aSecondQueuedEmissionResumesNothing();

    void opensWhatTheFileHolds_data();
    void opensWhatTheFileHolds();
    void createsMissingFolders();
    void deeplyNestedFileDoesNotStopTheStore();
    void staleTemporariesGoAtStart();
    void readsOnlyTheExpectedType();
    void burstOfChangesWritesOnce();
    void removalsScheduleOnlyRealChanges();
    void writesCompactOwnerOnlyFile();
    void failedWriteStaysUnsaved();
    void overlappingFlushesEndWithNewestContent();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void fileThatCannotBeReadIsKept_data();
    void fileThatCannotBeReadIsKept();
    void folderInPlaceOfTheFileIsKept();
    void eachSetAsideCopyKeepsItsOwnName();

    void logSizeLimitAtStart_data();
    void logSizeLimitAtStart();
    void logEntries();
    void logBeforeInitIsDropped();
    void logOnFirstStartCreatesItsFolder();
};

void TestStorage::opensWhatTheFileHolds_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("keys");
    QTest::addColumn<bool>("keptAsBad");
    QTest::newRow("object") << QByteArray(R"({"theme":"light","railOpen":true})") << 2 << false;
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{\"theme\":\"light\"}") << 1 << false;
    QTest::newRow("list") << QByteArray("[1,2]") << 0 << true;
    QTest::newRow("null") << QByteArray("null") << 0 << true;
    QTest::newRow("broken") << QByteArray(R"({"theme": )") << 0 << true;
    QTest::newRow("bad utf-8") << QByteArray("{\"a\":\"\xC3\x28\"}") << 0 << true;
    // Nesting is bounded as for answers: 200 levels in all are fine, more are not.
    QTest::newRow("at the depth bound") << QByteArray("{\"x\":" + QByteArray(199, '[') + QByteArray(199, ']') + "}")
                                        << 1 << false;
    QTest::newRow("one level too deep") << QByteArray("{\"x\":" + QByteArray(200, '[') + QByteArray(200, ']') + "}")
                                        << 0 << true;
}

void TestStorage::opensWhatTheFileHolds()
{
    QFETCH(QByteArray, content);
    QFETCH(int, keys);
    QFETCH(bool, keptAsBad);
    QTemporaryDir dir;
    const QString path = dir.filePath("storage.json");
    writeFile(path, content);

    auto store = openStore(dir.path());
    QCOMPARE(int(store->values().size()), keys);
    QVERIFY(!store->isDirty());
    // An unreadable store is kept aside so the next write cannot destroy it.
    QCOMPARE(QFile::exists(path + ".bad"), keptAsBad);
    if (keptAsBad)
        QCOMPARE(readFile(path + ".bad"), content);
    else
        QCOMPARE(readFile(path), content);
}

void TestStorage::deeplyNestedFileDoesNotStopTheStore()
{
    // Writing such a file back would recurse 100,000 levels deep.
    QTemporaryDir dir;
    const QString path = dir.filePath("storage.json");
    const QByteArray content = "{\"x\":" + QByteArray(100'000, '[') + QByteArray(100'000, ']') + "}";
    writeFile(path, content);

    auto store = openStore(dir.path());
    QVERIFY(store->values().empty());
    QCOMPARE(readFile(path + ".bad"), content);
    store->set("theme", "dark");
    velmora::waitFor(store->flush());
    QCOMPARE(readFile(path), QByteArray(R"({"theme":"dark"})"));
    store.reset();
    QCOMPARE(openStore(dir.path())->getString("theme"), QStringLiteral("dark"));
}

void TestStorage::staleTemporariesGoAtStart()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("storage.json");
    writeFile(path, R"({"theme":"light"})");
    // What killed writes leave: the store's name, a point and six letters or digits.
    const QStringList stale = {"storage.json.Ab3dE9", "storage.json.123456"};
    // Other files stay, the kept-aside store among them.
    const QStringList others = {"storage.json.bad",    "storage.json.Ab3dE", "storage.json.Ab3dE9x",
                                "storage.json.Ab-dE9", "other.json.Ab3dE9",  "log.txt"};
    for (const QString &name : stale + others)
        writeFile(dir.filePath(name), "{");
    QVERIFY(QDir().mkpath(dir.filePath("storage.json.Folder")));

    auto store = openStore(dir.path());
    QCOMPARE(store->getString("theme"), QStringLiteral("light"));
    for (const QString &name : stale)
        QVERIFY2(!QFile::exists(dir.filePath(name)), qPrintable(name));
    for (const QString &name : others)
        QVERIFY2(QFile::exists(dir.filePath(name)), qPrintable(name));
    QVERIFY(QFileInfo(dir.filePath("storage.json.Folder")).isDir());
}

void TestStorage::createsMissingFolders()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("a/b/c");
    auto store = openStore(folder);
    QVERIFY(QDir(folder).exists());
    QVERIFY(store->values().is_object());
    QVERIFY(store->values().empty());
}

void TestStorage::readsOnlyTheExpectedType()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("storage.json"),
              R"({"railOpen":"false","count":5,"ratio":5.0,"name":"سریال","list":[1],"obj":{"a":1},"nothing":null})");
    auto store = openStore(dir.path());

    QCOMPARE(store->getBool("railOpen", true), true); // a text is not a boolean
    QCOMPARE(store->getInt("count", -1), 5);
    QCOMPARE(store->getInt("ratio", -1), -1); // 5.0 is a number, not an integer
    QCOMPARE(store->getDouble("ratio", -1), 5.0);
    QCOMPARE(store->getDouble("count", -1), 5.0);
    QCOMPARE(store->getString("name"), QStringLiteral("سریال"));
    QCOMPARE(store->getString("count", "x"), QStringLiteral("x"));
    QCOMPARE(store->getString("nothing", "x"), QStringLiteral("x"));
    QCOMPARE(store->getString("missing", "x"), QStringLiteral("x"));
    QVERIFY(store->getList("list").is_array());
    QVERIFY(store->getList("obj", Json::array({7})) == Json::array({7}));
    QVERIFY(store->getObject("list", Json::object()) == Json::object());
    QVERIFY(store->getValue("obj")["a"] == 1);
    QVERIFY(store->getValue("missing").is_null());
}

void TestStorage::burstOfChangesWritesOnce()
{
    QTemporaryDir dir;
    auto store = openStore(dir.path());
    QSignalSpy writes(store.get(), &Storage::written);
    QElapsedTimer clock;
    clock.start();
    qint64 lastChange = 0;
    // The changes are 10 ms apart, so the burst lasts longer than the delay;
    // the event loop does not run between them, so no write can come in the
    // middle of it however slow the machine.
    for (int i = 0; i < 10; ++i) {
        if (i > 0)
            QThread::msleep(10);
        store->set("n", i);
        lastChange = clock.elapsed();
    }
    QVERIFY(store->isDirty());
    QVERIFY(writes.wait(20000));
    const qint64 writtenAt = clock.elapsed();
    // The delay counts from the last change (a coarse timer may fire 5 % early).
    QVERIFY2(writtenAt - lastChange >= 55, qPrintable(QString::number(writtenAt - lastChange)));
    QVERIFY(velmora::testing::waitPast(Storage::writeDelay * 3)); // no second write falls due
    QCOMPARE(writes.count(), 1);
    QCOMPARE(readFile(dir.filePath("storage.json")), QByteArray(R"({"n":9})"));
    QVERIFY(!store->isDirty());
}

void TestStorage::removalsScheduleOnlyRealChanges()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("storage.json"), R"({"a":null,"pos:1":10,"pos:2":20,"theme":"dark"})");
    auto store = openStore(dir.path());

    store->remove("a"); // held null
    store->remove("missing");
    store->removeWhere([](const QString &key) { return key.startsWith("cache:"); });
    QVERIFY(!store->isDirty());
    QVERIFY(!store->hasKey("a"));

    store->removeWhere([](const QString &key) { return key.startsWith("pos:"); });
    QVERIFY(store->isDirty());
    velmora::waitFor(store->flush());
    QCOMPARE(readFile(dir.filePath("storage.json")), QByteArray(R"({"theme":"dark"})"));

    store->remove("theme");
    QVERIFY(store->isDirty());
}

void TestStorage::writesCompactOwnerOnlyFile()
{
    QTemporaryDir dir;
    auto store = openStore(dir.path());
    store->set("title", "فیلم «نمونه»");
    store->set("list", Json::array({1, 2.5, true, nullptr}));
    velmora::waitFor(store->flush());
    QVERIFY(!store->isDirty());
    const QString path = dir.filePath("storage.json");
    QCOMPARE(QString::fromUtf8(readFile(path)), QStringLiteral(R"({"title":"فیلم «نمونه»","list":[1,2.5,true,null]})"));
    QCOMPARE(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // No temporary file is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"storage.json"});

    // A flush with nothing to write writes nothing.
    QSignalSpy writes(store.get(), &Storage::written);
    velmora::waitFor(store->flush());
    QCOMPARE(writes.count(), 0);
}

void TestStorage::failedWriteStaysUnsaved()
{
    QTemporaryDir dir;
    auto store = openStore(dir.path());
    // A folder where the file should be makes every replacing write fail.
    QVERIFY(QDir(dir.path()).mkdir("storage.json"));
    store->set("theme", "light");
    velmora::waitFor(store->flush());
    QVERIFY(store->isDirty());

    QVERIFY(QDir(dir.path()).rmdir("storage.json"));
    velmora::waitFor(store->flush());
    QVERIFY(!store->isDirty());
    QCOMPARE(readFile(dir.filePath("storage.json")), QByteArray(R"({"theme":"light"})"));
}

void TestStorage::overlappingFlushesEndWithNewestContent()
{
    QTemporaryDir dir;
    auto store = openStore(dir.path());
    Json big = Json::array();
    for (int i = 0; i < 20000; ++i)
        big.push_back("entry " + std::to_string(i));
    store->set("big", big);
    auto first = store->flush(); // under way on another thread
    store->set("big", "small"); // changed while the first write runs
    auto second = store->flush();
    velmora::waitFor(std::move(first));
    velmora::waitFor(std::move(second));
    QCOMPARE(readFile(dir.filePath("storage.json")), QByteArray(R"({"big":"small"})"));
    QVERIFY(!store->isDirty());
}

void TestStorage::fileThatCannotBeReadIsKept_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<bool>("held");
    // The attempts are repeated: a file held a moment is read on a later one.
    QTest::newRow("first attempt fails") << 1 << false;
    QTest::newRow("all but the last fail") << 3 << false;
    QTest::newRow("every attempt fails") << 4 << true;
}

void TestStorage::fileThatCannotBeReadIsKept()
{
    // What a sharing violation (a backup, an indexer, a virus scanner) or a
    // read error of the disk looks like to the store.
    QFETCH(int, failures);
    QFETCH(bool, held);
    QTemporaryDir dir;
    AppLog::init(dir.filePath("log"));
    const QString path = dir.filePath("storage.json");
    const QByteArray content = R"({"userToken":"token","theme":"light"})";
    writeFile(path, content);
    const auto realAttempt = StoredFileRead::attempt;
    const int attempts = StoredFileRead::attempts;
    const auto pause = StoredFileRead::pause;
    StoredFileRead::pause = 1ms;
    int tried = 0;
    StoredFileRead::attempt = [&](const QString &p) {
        if (++tried > failures)
            return realAttempt(p);
        StoredFileRead failed;
        failed.result = StoredFileRead::Result::Failed;
        failed.error = QStringLiteral("The process cannot access the file");
        return failed;
    };
    auto store = openStore(dir.path());
    StoredFileRead::attempt = realAttempt;
    StoredFileRead::attempts = attempts;
    StoredFileRead::pause = pause;
    QCOMPARE(tried, std::min(failures + 1, 4));

    QCOMPARE(store->isHeld(), held);
    QCOMPARE(store->getString("userToken"), held ? QString() : QStringLiteral("token"));
    // A change of the session (a sign-out, a new preference) never replaces
    // the file that could not be read.
    store->set("theme", "dark");
    velmora::waitFor(store->flush());
    const QString log = QString::fromUtf8(readFile(dir.filePath("log/log.txt")));
    AppLog::reset();
    QCOMPARE(QDir(dir.path()).entryList({"storage.json*"}, QDir::Files), QStringList{"storage.json"});
    if (held) {
        QCOMPARE(readFile(path), content);
        QVERIFY(store->isDirty());
        QVERIFY2(log.contains("storage.json cannot be read: The process cannot access the file; kept as it is"),
                 qPrintable(log));
    } else {
        QCOMPARE(readFile(path), QByteArray(R"({"userToken":"token","theme":"dark"})"));
        QVERIFY2(!log.contains("storage.json"), qPrintable(log));
    }
}

void TestStorage::folderInPlaceOfTheFileIsKept()
{
    // An open that fails for real: nothing is moved or removed.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("storage.json/inside"));
    const auto pause = StoredFileRead::pause;
    StoredFileRead::pause = 1ms;
    auto store = openStore(dir.path());
    StoredFileRead::pause = pause;
    QVERIFY(store->isHeld());
    QVERIFY(store->values().empty());
    QVERIFY(QFileInfo(dir.filePath("storage.json/inside")).isDir());
    QVERIFY(!QFileInfo::exists(dir.filePath("storage.json.bad")));
}

void TestStorage::eachSetAsideCopyKeepsItsOwnName()
{
    QTemporaryDir dir;
    AppLog::init(dir.filePath("log"));
    const QString path = dir.filePath("storage.json");
    const QList<QByteArray> contents = {"{\"first\":", "[\"second\"]", "third"};
    for (const QByteArray &content : contents) {
        writeFile(path, content);
        auto store = openStore(dir.path());
        QVERIFY(store->values().empty());
        QVERIFY(!store->isHeld());
        QVERIFY(!QFileInfo::exists(path));
    }
    const QString log = QString::fromUtf8(readFile(dir.filePath("log/log.txt")));
    AppLog::reset();
    // Never one over another: each copy keeps what it was.
    QCOMPARE(readFile(path + ".bad"), contents[0]);
    QCOMPARE(readFile(path + ".bad.2"), contents[1]);
    QCOMPARE(readFile(path + ".bad.3"), contents[2]);
    QVERIFY2(log.contains("storage.json unreadable: not JSON, kept as storage.json.bad\n"), qPrintable(log));
    QVERIFY2(log.contains("storage.json unreadable: not a JSON object, kept as storage.json.bad.2\n"), qPrintable(log));
    QVERIFY2(log.contains("storage.json unreadable: not JSON, kept as storage.json.bad.3\n"), qPrintable(log));
    // A later start finds the copies where they are and no stale temporary.
    auto store = openStore(dir.path());
    QCOMPARE(QDir(dir.path()).entryList({"storage.json*"}, QDir::Files),
             (QStringList{"storage.json.bad", "storage.json.bad.2", "storage.json.bad.3"}));
}

void TestStorage::fullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<int>("size");
    // Smaller than the file's write buffer, so that it reaches the disk
    // only when the file is committed, and larger than it.
    QTest::newRow("within the write buffer") << 8 * 1024;
    QTest::newRow("beyond the write buffer") << 256 * 1024;
}

void TestStorage::fullDiskKeepsTheOldFile()
{
    QFETCH(int, size);
    QTemporaryDir dir;
    AppLog::init(dir.filePath("log"));
    auto store = openStore(dir.filePath("support"));
    store->set("userToken", "token");
    velmora::waitFor(store->flush());
    const QString path = dir.filePath("support/storage.json");
    const QByteArray old = readFile(path);
    QCOMPARE(old, QByteArray(R"({"userToken":"token"})"));

    const QByteArray bigger(size, 'x');
    QString directError;
    {
        FullDiskPast full(4096);
        QVERIFY(full.active());
        store->set("searchHistory", Json::array({bigger.toStdString()}));
        velmora::waitFor(store->flush());
        directError = tryWriteFileAtomically(path, bigger);
    }
    const QString log = QString::fromUtf8(readFile(dir.filePath("log/log.txt")));
    AppLog::reset();

    QVERIFY(store->isDirty()); // written again with the next change or at shutdown
    QVERIFY(!directError.isEmpty());
    QCOMPARE(readFile(path), old);
    QCOMPARE(QDir(dir.filePath("support")).entryList(QDir::Files), QStringList{"storage.json"});
    QCOMPARE(log.count(QStringLiteral("cannot write ") + path), 2);

    // With room again the change reaches the file.
    velmora::waitFor(store->flush());
    QVERIFY(!store->isDirty());
    QVERIFY(readFile(path).contains(bigger));
}

void TestStorage::logSizeLimitAtStart_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("kept");
    QTest::newRow("at the limit") << qint64(1'048'576) << true;
    QTest::newRow("one byte over") << qint64(1'048'577) << false;
}

void TestStorage::logSizeLimitAtStart()
{
    QFETCH(qint64, size);
    QFETCH(bool, kept);
    QTemporaryDir dir;
    const QString path = dir.filePath("log.txt");
    writeFile(path, QByteArray(size, 'x'));
    AppLog::init(dir.path());
    const QByteArray content = readFile(path);
    AppLog::reset();
    QCOMPARE(content.startsWith("xxxx"), kept);
    const QByteArray entries = kept ? content.mid(size) : content;
    QVERIFY2(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})? --- start \S)")
                 .match(QString::fromUtf8(entries))
                 .hasMatch(),
             entries.constData());
}

void TestStorage::logEntries()
{
    QTemporaryDir dir;
    AppLog::init(dir.path());
    AppLog::write("app-setting failed: HttpError(500, سرور)");
    // A warning of QML's kind on purpose: the log keeps it, the test lets it by.
    velmora::testing::expectQmlWarning(QRegularExpression(QStringLiteral("^qml: binding loop$")));
    qWarning("qml: binding loop");
    try {
        throw StateError("installer launcher not set");
    } catch (...) {
        AppLog::uncaught(std::current_exception());
    }
    const QStringList lines = QString::fromUtf8(readFile(dir.filePath("log.txt"))).split('\n');
    AppLog::reset();

    static const QRegularExpression stamp(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})? )");
    QVERIFY(lines.size() >= 4);
    QVERIFY(stamp.match(lines[1]).hasMatch());
    QCOMPARE(lines[1].mid(stamp.match(lines[1]).capturedLength()),
             QStringLiteral("app-setting failed: HttpError(500, سرور)"));
    QVERIFY(lines[2].endsWith(" QtWarning: qml: binding loop"));
    QVERIFY(lines[3].endsWith(" Uncaught: installer launcher not set"));
    // The error's stack follows on lines of its own, without a stamp.
    QVERIFY(lines.size() > 5);
    QVERIFY(lines[4].startsWith("#0 "));
}

void TestStorage::logBeforeInitIsDropped()
{
    QTemporaryDir dir;
    AppLog::reset();
    AppLog::write("nobody hears this");
    QVERIFY(AppLog::filePath().isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 0);
}

void TestStorage::logOnFirstStartCreatesItsFolder()
{
    // On the very first start the support folder does not exist yet; the
    // start entry must not be lost.
    QTemporaryDir dir;
    const QString folder = dir.filePath("support/Velmora");
    AppLog::init(folder);
    AppLog::reset();
    QVERIFY(QString::fromUtf8(readFile(QDir(folder).filePath("log.txt"))).contains(" --- start "));
}

void TestStorage::aSecondQueuedEmissionResumesNothing()
{
    // Flushes wait for the write under way on its signal, and two writes can
    // end before the waiters hear of the first: the second emission must not
    // resume a wait that the first already ended (or a coroutine since gone).
    Pinger pinger;
    int resumed = 0;
    bool last = false;
    auto waiter = [&]() -> QCoro::Task<> {
        do {
            co_await nextEmission(&pinger, &Pinger::ping);
            ++resumed;
        } while (!last);
    };
    auto waiting = waiter();
    emit pinger.ping();
    emit pinger.ping();
    QTRY_COMPARE(resumed, 1);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(resumed, 1);
    last = true;
    emit pinger.ping();
    QTRY_COMPARE(resumed, 2);
    QVERIFY(waiting.isReady());
    // The coroutine has ended; emissions still queued reach nothing.
    emit pinger.ping();
    emit pinger.ping();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(resumed, 2);
}

QTEST_GUILESS_MAIN(TestStorage)
#include "tst_storage.moc"
