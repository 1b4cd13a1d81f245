#pragma once

#include <QCoroTask>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace velmora::downloadjob {

// A signal to wait for that may be given before anyone waits. Opening it
// resumes the waiter on the next turn of the event loop, never inside the
// caller, so no handler is re-entered by the code it wakes.
class Gate : public QObject
{
    Q_OBJECT

public:
    bool isOpen() const { return open_; }
    void open();

signals:
    void opened();

private:
    bool open_ = false;
};

// Waits until the gate is open; the gate lives as long as the wait.
QCoro::Task<> wait(std::shared_ptr<Gate> gate);

// One request of a job, with its own time limits: connecting (until the
// request is sent), waiting for the head, and the body's idle limit.
class Exchange : public QObject
{
    Q_OBJECT

public:
    enum class Phase { Connecting, Waiting, Body, Done };

    Exchange(QNetworkReply *reply, QNetworkAccessManager *client);
    ~Exchange() override;

    QPointer<QNetworkReply> reply;
    QPointer<QNetworkAccessManager> client;
    Phase phase = Phase::Connecting;
    QTimer timer;
    std::shared_ptr<Gate> head = std::make_shared<Gate>(); // the head arrived or the request ended
    std::shared_ptr<Gate> end = std::make_shared<Gate>(); // the request ended
    std::optional<QString> timedOut; // what expired
    int status = 0; // 0 without a head
    std::optional<qint64> contentLength;
    QByteArray contentRange;
    QByteArray etag; // the answer's ETag, empty when none
    QByteArray lastModified; // the answer's Last-Modified, empty when none
    qint64 received = 0; // body bytes taken from this answer
    bool blocked = false; // reading waits for the part file
    bool cutShort = false; // we ended it: the segment was complete
    bool errored = false; // it ended with a failure
    QString errorText;
    // Called whenever body bytes are there to be taken; `final` when the
    // answer has ended and everything left must be taken now.
    std::function<void(bool final)> onData;

    bool hasHead() const { return status != 0; }
    void armIdle();
    // Ends the request without waiting for the rest of its body.
    void stop();

private:
    // Ends the request at once: no more bytes are read from it, and it is
    // released (never aborted, see release()).
    void finishNow();
    void onMetaData();
    void onFinished();
};

} // namespace velmora::downloadjob
