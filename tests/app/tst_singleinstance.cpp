// One client per user: the real client started twice with the same data
// folder runs once; the later start hands its request to the first and
// ends. Clients with data folders of their own run side by side. A client
// that is shutting down takes no request.

#include "app/closehandler.h"
#include "app/singleinstance.h"
#include "app/startoptions.h"
#include "core/base/tasks.h"
#include "support/clientprocess.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace singleinstancetest {

const QString client = QStringLiteral(VELMORA_BUILD_DIR "/src/Velmora");

QString fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The process id the instance lock of that home names, 0 while there is none.
qint64 lockHolder(const QString &home)
{
    return fileText(home + QStringLiteral("/data/Velmora/instance.lock")).section(u'\n', 0, 0).toLongLong();
}

std::unique_ptr<QProcess> startClient(const QString &home, const QMap<QString, QString> &extra = {})
{
    QProcessEnvironment env = velmora::testing::clientEnvironment(home);
    QDir().mkpath(home + QStringLiteral("/data"));
    // Nothing to boot against: the client stays on its boot screen.
    env.insert(QStringLiteral("VELMORA_START_SERVICE_PORT"), QStringLiteral("9"));
    for (auto it = extra.begin(); it != extra.end(); ++it)
        env.insert(it.key(), it.value());
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(client, {});
    return process;
}

void stop(QProcess &process)
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(30000);
    }
}

} // namespace singleinstancetest

using namespace singleinstancetest;

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void laterStartHandsOverAndEnds()
    {
        QTemporaryDir dir;
        const QString home = dir.path();
        auto first = startClient(home);
        QVERIFY(first->waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(lockHolder(home), first->processId(), 60000);

        // A later start with a request: it reaches the first and ends.
        auto later =
            startClient(home, {{"VELMORA_START_LOCATION", "/search"}, {"VELMORA_START_PLAY", "/media/film.mkv"}});
        QVERIFY(later->waitForFinished(60000));
        QVERIFY2(later->exitStatus() == QProcess::NormalExit && later->exitCode() == 0, later->readAll().constData());
        const QString log = home + QStringLiteral("/data/Velmora/log.txt");
        QTRY_VERIFY_WITH_TIMEOUT(fileText(log).contains("instance: a later start handed over a location and a clip"),
                                 30000);
        // One without a request only brings the first forward.
        auto plain = startClient(home);
        QVERIFY(plain->waitForFinished(60000));
        QCOMPARE(plain->exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(fileText(log).contains("instance: a later start handed over no request"), 30000);
        QCOMPARE(first->state(), QProcess::Running);
        QCOMPARE(lockHolder(home), first->processId());

        // A client with a data folder of its own runs beside it.
        QTemporaryDir otherDir;
        auto other = startClient(otherDir.path());
        QVERIFY(other->waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(lockHolder(otherDir.path()), other->processId(), 60000);
        QCOMPARE(other->state(), QProcess::Running);

        // The first ends without a word (killed): the next start takes over.
        stop(*first);
        auto next = startClient(home);
        QVERIFY(next->waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(lockHolder(home), next->processId(), 60000);
        QCOMPARE(next->state(), QProcess::Running);
        stop(*next);
        stop(*other);
    }

    // A request that reached a client once its shutdown began would be lost
    // with it: the client stops listening and answers none still on its
    // way, so the later start keeps trying until it can run as the first.
    void noRequestIsTakenOnceTheShutdownBegins()
    {
        using velmora::startup::SingleInstance;
        QTemporaryDir dir;
        const QString support = dir.path() + QStringLiteral("/support");
        const std::unique_ptr<SingleInstance> first = SingleInstance::claim(support, {});
        QVERIFY(first);
        velmora::startup::serveLaterStarts(first.get(), nullptr, {});
        QStringList taken;
        first->setHandler([&taken](const SingleInstance::Request &request) { taken << request.location; });
        const QString name = SingleInstance::serverName(support);

        QLocalSocket before;
        before.connectToServer(name);
        QTRY_COMPARE(before.state(), QLocalSocket::ConnectedState);
        before.write(R"({"location":"/search"})"
                     "\n");
        QTRY_VERIFY(before.canReadLine());
        QCOMPARE(before.readLine(), QByteArray("ok\n"));
        QCOMPARE(taken, QStringList{"/search"});

        // Connected before the shutdown, its request sent after it began.
        QLocalSocket during;
        during.connectToServer(name);
        QTRY_COMPARE(during.state(), QLocalSocket::ConnectedState);
        velmora::spawn(velmora::CloseHandler::instance().onWindowClose());
        during.write(R"({"location":"/lists"})"
                     "\n");
        QTRY_COMPARE(during.state(), QLocalSocket::UnconnectedState);
        QVERIFY(!during.canReadLine());

        QLocalSocket after;
        after.connectToServer(name);
        QTRY_COMPARE(after.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(taken, QStringList{"/search"});
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
