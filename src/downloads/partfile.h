#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QThreadPool;

namespace velmora {

// The part file of one transfer. Writes are queued from the UI thread and
// carried out in order on a thread of the downloads' own pool, so the UI
// thread never waits for the disk. Each write lands at the offset it was
// given; the counts of bytes written per segment only grow by writes that
// returned.
class PartFile : public QObject
{
    Q_OBJECT

public:
    // `done` holds the bytes already in the file per segment.
    PartFile(QString path, QList<qint64> done, QObject *parent = nullptr);
    ~PartFile() override;

    // Past this many queued bytes the transfer stops reading its connections
    // until the queue is down to lowWater again (`drained`).
    static qint64 highWater;
    static qint64 lowWater;

    // Creates the file empty, replacing any file of that name, gives it its
    // length when total > 0 (reserving the space where the file system can)
    // and closes it. Throws std::runtime_error with the system's text.
    static QCoro::Task<> create(QString path, qint64 total);

    // Opens the file for writing without truncating it (creating it when it
    // is missing). Throws std::runtime_error with the system's text.
    QCoro::Task<> open();

    // A buffer of bufferSize bytes to read into, from the file's own pool:
    // written buffers come back to it, so a transfer of any length keeps
    // reusing the same few blocks of memory.
    static constexpr qsizetype bufferSize = 256 * 1024;
    QByteArray takeBuffer();
    void giveBack(QByteArray buffer);
    void write(int segment, qint64 offset, QByteArray bytes);
    qint64 queuedBytes() const;
    // Whether the queue is past highWater; `drained` follows once it is low.
    bool congested();
    // Bytes of the segment that have been written (a write that returned).
    qint64 written(int segment) const;
    // The first write failure, empty while there is none.
    QString failure() const;

    // Waits for every write queued before it, makes the file's data durable
    // (while the writes queued after it go on), and gives the counts written
    // per segment at that point; no counts when the sync failed.
    QCoro::Task<QList<qint64>> checkpoint();
    // Waits for every write, makes the file's data durable, closes it and
    // gives the counts (none when the sync failed).
    QCoro::Task<QList<qint64>> close();

    // The pool that runs the file work of every transfer.
    static QThreadPool *pool();

    // Makes the open file's data durable (the system's sync unless a test
    // puts a failing one in its place): empty on success, else the
    // failure's text.
    static std::function<QString(int handle)> syncData;

signals:
    void drained();
    void writeFailed(const QString &message);

private:
    struct State;
    QCoro::Task<QList<qint64>> finishOps(bool closeAfter);
    std::shared_ptr<State> state_;
};

} // namespace velmora
