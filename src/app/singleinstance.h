#pragma once

#include <QList>
#include <QLocalServer>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QQuickWindow;

namespace velmora::platform {
class InstanceLock;
}

namespace velmora::startup {

struct StartOptions;

// One client per user: two would run the same downloads into the same part
// files and write the same store over each other. The first start takes the
// instance lock of its support folder (platform::takeInstanceLock: a lock
// file here, a named mutex on Windows; a lock whose process has ended is
// free again) and listens on a local socket whose name follows the support
// folder, so clients with data folders of their own (tests, several
// accounts) never meet. A later start hands its request (the location to
// open, the clip to play) to the first over that socket and ends; the first
// brings its window forward and carries the request out.
//
// The socket lies in the user's runtime folder when there is one, else in
// the support folder; only this user may connect to it.
//
// Once the first start begins to shut down it stops serving (stopServing):
// it no longer listens and answers no request still on its way, so a later
// start does not hand its request to a client that is ending. That start
// keeps trying until the lock is free again and then runs as the first.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QString location;
        QString play;
    };

    // How long a later start tries to reach the first (which may be starting
    // itself) before it gives up.
    static std::chrono::milliseconds handOverTime; // 15 s

    // The first start: the instance, listening. A later start: hands the
    // request over and gives nothing (the caller ends with code 0); when the
    // first holds the lock but never answers, gives nothing as well, after
    // logging to the standard error. A support folder that cannot hold the
    // lock (it cannot be made) claims nothing: start-up goes on and meets
    // the failure itself.
    static std::unique_ptr<SingleInstance> claim(const QString &supportFolder, const Request &request);
    // The local socket's name (a path here) for a support folder.
    static QString serverName(const QString &supportFolder);
    // What names a support folder's lock and socket: a digest of its path.
    static QString key(const QString &supportFolder);

    ~SingleInstance() override;

    // What is done with each request handed over; those that came before
    // there was a handler are handed to it at once, in order.
    void setHandler(std::function<void(const Request &)> handler);
    // No request is taken from now on (the shutdown has begun).
    void stopServing();

private:
    SingleInstance();
    bool listen(const QString &name);
    void take();

    std::unique_ptr<platform::InstanceLock> lock_;
    QLocalServer server_;
    std::function<void(const Request &)> handler_;
    QList<Request> pending_;
    bool serving_ = true;
};

// What this start asks for when another one runs already: the start options'
// location and clip (a clip that is a file here named by its full path).
SingleInstance::Request laterStartRequest();

// Start-up's side: a request handed over shows the window and is carried out
// as the start options would (the location opened, the clip played) once
// the boot allows it. The instance stops serving when the shutdown begins.
void serveLaterStarts(SingleInstance *instance, QQuickWindow *window, const StartOptions &options);

} // namespace velmora::startup
