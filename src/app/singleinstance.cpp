/*
 * Keeps one running process per support folder and passes the request of a later start to it.
 * claim() takes the lock and listens on a local socket or, when another process holds the lock,
 * sends its request there as a line of JSON and waits for "ok". On the serving side take() reads
 * such lines and gives them to the handler, or queues them until setHandler() brings one.
 * serveLaterStarts() installs the handler that raises the window and applies the request, and has
 * serving stop when shutdown begins.
 */
#include "app/singleinstance.h"

#include "app/closehandler.h"
#include "app/startoptions.h"
#include "core/base/applog.h"
#include "platform/instancelock.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QPointer>
#include <QQuickWindow>
#include <QStringList>
#include <QThread>

#include <cstdio>
#include <utility>

namespace velmora::startup {

std::chrono::milliseconds SingleInstance::handOverTime{15'000};

namespace {

// A request is one line of JSON; nothing longer is read.
constexpr qint64 maxRequestBytes = 64 * 1024;

// The newline marks the end of the request for take(). Compact JSON escapes line breaks inside
// strings, so the text before it stays a single line.
QByteArray encoded(const SingleInstance::Request &request)
{
    QJsonObject o;
    o.insert(QStringLiteral("location"), request.location);
    o.insert(QStringLiteral("play"), request.play);
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

QString SingleInstance::key(const QString &supportFolder)
{
    // Made absolute first, so that a relative and an absolute spelling of the folder give the same
    // key. The hash cut to 24 hex digits has a fixed length and no character that a file name
    // could not hold.
    const QString folder = QDir(supportFolder).absolutePath();
    return QString::fromLatin1(QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
}

QString SingleInstance::serverName(const QString &supportFolder)
{
    const QString folder = QDir(supportFolder).absolutePath();
    const QString key = SingleInstance::key(supportFolder);
#ifdef Q_OS_WIN
    return QStringLiteral("velmora-") + key;
#else
    // A folder of this user's own, never the shared temporary folder, where
    // another user could take the name first.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QFileInfo runtimeInfo(runtime);
    const QString base =
        !runtime.isEmpty() && runtimeInfo.isAbsolute() && runtimeInfo.isDir() && runtimeInfo.isWritable() ? runtime
                                                                                                          : folder;
    // The name adds 40 bytes to the base: "/run/user/1000" gives a path of 54, while a base of 60
    // bytes or more misses the limit below and leaves the bare name.
    const QString path = base + QStringLiteral("/velmora-") + key + QStringLiteral(".socket");
    // A socket's path has room for about a hundred bytes.
    if (path.toLocal8Bit().size() < 100)
        return path;
    return QStringLiteral("velmora-") + key;
#endif
}

SingleInstance::SingleInstance() = default;

SingleInstance::~SingleInstance()
{
    server_.close();
}

std::unique_ptr<SingleInstance> SingleInstance::claim(const QString &supportFolder, const Request &request)
{
    QDir().mkpath(supportFolder);
    std::unique_ptr<SingleInstance> instance(new SingleInstance());
    const QString name = serverName(supportFolder);
    const QString lockKey = key(supportFolder);
    // One deadline covers all rounds of the loop, so retries share the 15 seconds instead of
    // starting them afresh.
    const QDeadlineTimer deadline(handOverTime);
    for (;;) {
        platform::InstanceLockResult result = platform::InstanceLockResult::Unavailable;
        // Asked for again in each round: when the holder ends during the wait, this start takes
        // the lock and becomes the running instance.
        instance->lock_ = platform::takeInstanceLock(supportFolder, lockKey, &result);
        if (result == platform::InstanceLockResult::Taken) {
            // A failure to listen is only logged. The lock is still held, so this process runs on,
            // but later starts cannot reach it.
            if (!instance->listen(name))
                AppLog::write(QStringLiteral("instance: cannot listen for later starts: ")
                              + instance->server_.errorString());
            return instance;
        }
        // No lock can be kept here at all (the folder cannot be made or
        // written): start-up goes on and meets that itself.
        if (result == platform::InstanceLockResult::Unavailable)
            return instance;
        // The first start may still be on its way to listening.
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(1000)) {
            socket.write(encoded(request));
            if (socket.waitForBytesWritten(2000)) {
                // Data may arrive in pieces, hence the loop until a whole line is there, the
                // connection ends or the time is up. The lower bound of 1 ms still lets a reply be
                // picked up when the deadline has just passed.
                while (!socket.canReadLine() && socket.state() == QLocalSocket::ConnectedState
                       && socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) { }
                // Only this exact reply counts as handed over. A connection closed without it
                // leads to another round.
                if (socket.canReadLine() && socket.readLine() == "ok\n")
                    return nullptr;
            }
        }
        if (deadline.hasExpired()) {
            std::fprintf(stderr, "Velmora is already running for this user but does not answer.\n");
            // Null as after a handover, since this process holds no lock in either case; only the
            // line on stderr tells the two apart.
            return nullptr;
        }
        // A refused connection fails at once, so without the pause the loop would spin until the
        // deadline.
        QThread::msleep(100);
    }
}

bool SingleInstance::listen(const QString &name)
{
    // Takes effect only when set before listen().
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a start that ended: the lock is this process's now.
    QLocalServer::removeServer(name);
    if (!server_.listen(name))
        return false;
    connect(&server_, &QLocalServer::newConnection, this, [this] { take(); });
    return true;
}

void SingleInstance::take()
{
    // One signal may stand for several waiting connections, so they are taken until none is left.
    while (QLocalSocket *socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Unanswered, the later start tries again until this process ends.
            if (!serving_) {
                socket->abort();
                return;
            }
            // A partial line stays in the socket's buffer and is looked at again on the next
            // readyRead; more than 64 KiB without a line end drops the connection.
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > maxRequestBytes)
                    socket->abort();
                return;
            }
            // Text that is not a JSON object gives an empty one, so both fields come out empty and
            // the request counts as a plain later start.
            const QJsonObject o = QJsonDocument::fromJson(socket->readLine(maxRequestBytes)).object();
            Request request{o.value(QStringLiteral("location")).toString(), o.value(QStringLiteral("play")).toString()};
            // Answered before the handler runs, so the other process does not wait for its work.
            // disconnectFromServer() still sends what is buffered before it closes.
            socket->write("ok\n");
            socket->disconnectFromServer();
            if (handler_)
                handler_(request);
            else
                pending_.append(request);
        });
    }
}

void SingleInstance::setHandler(std::function<void(const Request &)> handler)
{
    handler_ = std::move(handler);
    // Requests that came before the handler are delivered in order of arrival. The queue is
    // emptied first, so a nested call cannot deliver them twice.
    const QList<Request> pending = std::exchange(pending_, {});
    for (const Request &request : pending)
        handler_(request);
}

void SingleInstance::stopServing()
{
    // close() ends only the listening. Connections already taken stay open, and this flag makes
    // take() abort them unanswered.
    serving_ = false;
    server_.close();
}

SingleInstance::Request laterStartRequest()
{
    const StartOptions options = startOptions();
    SingleInstance::Request request{options.location, options.play};
    const QFileInfo clip(options.play);
    // A relative path means something only in this process's working folder: "clip.mp4" given in
    // /videos is sent as "/videos/clip.mp4". Text that names no existing file goes out unchanged.
    if (!options.play.isEmpty() && clip.isRelative() && clip.exists())
        request.play = clip.absoluteFilePath();
    return request;
}

void serveLaterStarts(SingleInstance *instance, QQuickWindow *window, const StartOptions &options)
{
    if (!instance)
        return;
    QObject::connect(&CloseHandler::instance(), &CloseHandler::shutdownStarted, instance, &SingleInstance::stopServing);
    QPointer<QQuickWindow> w(window);
    // Requests queued so far are handled within this call, so the window must be ready for them.
    // It is held by a QPointer because it may be gone when a later one arrives.
    instance->setHandler([w, port = options.servicePort](const SingleInstance::Request &request) {
        QStringList what;
        if (!request.location.isEmpty())
            what << QStringLiteral("a location");
        if (!request.play.isEmpty())
            what << QStringLiteral("a clip");
        AppLog::write(QStringLiteral("instance: a later start handed over ")
                      + (what.isEmpty() ? QStringLiteral("no request") : what.join(QStringLiteral(" and "))));
        if (!w)
            return;
        // Only for a minimised window: showNormal() would take any other out of its maximised or
        // full-screen state.
        if (w->windowStates() & Qt::WindowMinimized)
            w->showNormal();
        w->show();
        w->raise();
        w->requestActivate();
        StartOptions later;
        later.location = request.location;
        later.play = request.play;
        // A request carries no port, so the running instance's own is filled in.
        later.servicePort = port;
        applyStartOptions(w, later);
    });
}

} // namespace velmora::startup
