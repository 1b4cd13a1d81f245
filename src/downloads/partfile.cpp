#include "downloads/partfile.h"

#include "platform/filesync.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QFile>
#include <QMutex>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <stdexcept>
#include <vector>

#ifndef Q_OS_WIN
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>
#endif

namespace velmora {

qint64 PartFile::highWater = 8 << 20;
std::function<QString(int)> PartFile::syncData = platform::syncFileData;
qint64 PartFile::lowWater = 2 << 20;

namespace {

std::runtime_error systemError(const QFile &file)
{
    return std::runtime_error(file.errorString().toStdString());
}

// Runs the function on the pool and hands its failure text back (empty on success).
QFuture<QString> onPool(std::function<void()> job)
{
    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> future = promise->future();
    promise->start();
    PartFile::pool()->start([promise, job = std::move(job)] {
        QString error;
        try {
            job();
        } catch (const std::exception &e) {
            error = QString::fromLocal8Bit(e.what());
            if (error.isEmpty())
                error = QStringLiteral("file error");
        }
        promise->addResult(error);
        promise->finish();
    });
    return future;
}

// The most one write call takes: queued writes that follow each other in
// the file go to the disk together, up to this many bytes or buffers.
constexpr qint64 batchBytes = 8 << 20;
constexpr int batchBuffers = 64;

#ifndef Q_OS_WIN
// Writes the buffers one after the other at the offset, all of them or an
// error text.
QString writeAt(int handle, qint64 offset, const std::vector<QByteArray> &buffers)
{
    std::vector<iovec> parts;
    parts.reserve(buffers.size());
    for (const QByteArray &b : buffers)
        parts.push_back(iovec{const_cast<char *>(b.constData()), size_t(b.size())});
    size_t first = 0;
    while (first < parts.size()) {
        const int count = int(std::min<size_t>(parts.size() - first, IOV_MAX));
        const ssize_t done = ::pwritev(handle, parts.data() + first, count, off_t(offset));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return QString::fromLocal8Bit(std::strerror(errno));
        }
        if (done == 0)
            return QStringLiteral("nothing written");
        offset += done;
        // Past the parts written whole, into the one written in part.
        size_t left = size_t(done);
        while (first < parts.size() && left >= parts[first].iov_len)
            left -= parts[first++].iov_len;
        if (left > 0) {
            parts[first].iov_base = static_cast<char *>(parts[first].iov_base) + left;
            parts[first].iov_len -= left;
        }
    }
    return {};
}
#endif

} // namespace

struct PartFile::State
{
    struct Op
    {
        enum Kind { Write, Checkpoint, Close } kind = Write;
        int segment = 0;
        qint64 offset = 0;
        QByteArray bytes;
        std::shared_ptr<QPromise<QList<qint64>>> promise;
    };

    QString path;
    QFile file;
    int handle = -1; // the open file's descriptor, set before the first operation
    std::vector<std::atomic<qint64>> written;

    mutable QMutex mutex;
    std::deque<Op> ops; // under mutex
    std::vector<QByteArray> spare; // under mutex: written buffers to read into again
    bool running = false; // under mutex: a drain task is on the pool
    qint64 queued = 0; // under mutex
    bool wantDrained = false;
    QString failure; // under mutex
    QPointer<PartFile> owner; // read on the UI thread only

    explicit State(QString p, const QList<qint64> &done) : path(std::move(p)), file(path), written(size_t(done.size()))
    {
        for (qsizetype i = 0; i < done.size(); ++i)
            written[size_t(i)] = done[i];
    }

    // Work on the file beside the writes, on another thread of the pool, so
    // that the writes never wait for the disk: the syncs started every
    // few MiB and the checkpoints' syncs. Closing waits for the work that has
    // begun; work that begins after it finds the file closed and skips.
    QMutex besideMutex;
    QWaitCondition besideDone;
    int besideRunning = 0; // under besideMutex
    bool closed = false; // under besideMutex
    bool syncBehindQueued = false; // under besideMutex
    // A sync beside the writes failed: from then on no sync vouches for the
    // counts, since the bytes it lost may be reported lost only once.
    std::atomic<bool> syncFailed = false;
    qint64 unsynced = 0; // the drain's own

    void beside(std::function<void()> work, std::function<void()> whenClosed, const std::shared_ptr<State> &self)
    {
        pool()->start([self, work = std::move(work), whenClosed = std::move(whenClosed)] {
            {
                QMutexLocker lock(&self->besideMutex);
                if (self->closed) {
                    lock.unlock();
                    whenClosed();
                    return;
                }
                ++self->besideRunning;
            }
            work();
            QMutexLocker lock(&self->besideMutex);
            if (--self->besideRunning == 0)
                self->besideDone.wakeAll();
        });
    }

    // Makes the file durable every few MiB beside the writes instead of
    // leaving it all to the final sync, so the disk works while the network
    // does and the closing sync has only the last stretch left: one sync at
    // a time, the next once it is done and more has been written. Starting
    // the write-back alone (without waiting) left most of the file to the
    // closing sync where the disk is slower than the network. A failed sync
    // fails the file: the system reports a lost write once, so a later sync
    // may succeed without the bytes.
    void writeBehind(qint64 bytes, const std::shared_ptr<State> &self)
    {
        unsynced += bytes;
        if (unsynced < 8 << 20)
            return;
        unsynced = 0;
        QMutexLocker lock(&besideMutex);
        if (syncBehindQueued)
            return;
        syncBehindQueued = true;
        lock.unlock();
        const auto done = [self] {
            QMutexLocker lock(&self->besideMutex);
            self->syncBehindQueued = false;
        };
        beside(
            [self, done] {
                if (const QString error = syncData(self->handle); !error.isEmpty()) {
                    self->syncFailed = true;
                    self->fail(error, self);
                }
                done();
            },
            done, self);
    }

    // The file's data up to the checkpoint's counts is made durable beside
    // the writes that follow it: every counted byte was written before the
    // sync began. A checkpoint that finds the file closed was covered by the
    // closing sync. A failed sync answers no counts.
    void checkpointBeside(std::shared_ptr<QPromise<QList<qint64>>> promise, const std::shared_ptr<State> &self)
    {
        const QList<qint64> now = counts();
        const auto answer = [promise](const QList<qint64> &counts) {
            promise->addResult(counts);
            promise->finish();
        };
        beside(
            [self, answer, now] {
                const QString error = syncData(self->handle);
                if (!error.isEmpty()) {
                    self->syncFailed = true;
                    self->fail(error, self);
                }
                answer(error.isEmpty() && !self->syncFailed ? now : QList<qint64>());
            },
            [answer, now] { answer(now); }, self);
    }

    // Keeps the first failure and tells the owner.
    void fail(const QString &error, const std::shared_ptr<State> &self)
    {
        QMutexLocker lock(&mutex);
        if (!failure.isEmpty())
            return;
        failure = error;
        lock.unlock();
        post([error](PartFile *p) { emit p->writeFailed(error); }, self);
    }

    QList<qint64> counts() const
    {
        QList<qint64> out;
        for (const auto &w : written)
            out.append(w.load());
        return out;
    }

    // Keeps a buffer for another read (under mutex), as many as the queue can hold.
    void recycle(QByteArray bytes)
    {
        if (bytes.capacity() >= PartFile::bufferSize && !bytes.isDetached())
            return;
        if (bytes.capacity() >= PartFile::bufferSize && qsizetype(spare.size()) < highWater / PartFile::bufferSize + 8)
            spare.push_back(std::move(bytes));
    }

    // Runs on the UI thread once the event loop gets to it.
    void post(std::function<void(PartFile *)> what, const std::shared_ptr<State> &self)
    {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return; // the application is ending: nobody listens any more
        QMetaObject::invokeMethod(
            app,
            [self, what = std::move(what)] {
                if (PartFile *p = self->owner.data())
                    what(p);
            },
            Qt::QueuedConnection);
    }

    void enqueue(Op op, const std::shared_ptr<State> &self)
    {
        QMutexLocker lock(&mutex);
        queued += op.bytes.size();
        ops.push_back(std::move(op));
        if (running)
            return;
        running = true;
        lock.unlock();
        pool()->start([self] { self->drain(self); });
    }

    void drain(const std::shared_ptr<State> &self)
    {
        for (;;) {
            QMutexLocker lock(&mutex);
            if (ops.empty()) {
                running = false;
                return;
            }
            Op op = std::move(ops.front());
            ops.pop_front();
            // The writes queued behind it that continue it in the file go
            // with it, in one call.
            std::vector<QByteArray> batch;
            qint64 batched = op.bytes.size();
            if (op.kind == Op::Write)
                batch.push_back(std::move(op.bytes));
            while (op.kind == Op::Write && !ops.empty() && ops.front().kind == Op::Write
                   && ops.front().segment == op.segment && ops.front().offset == op.offset + batched
                   && batched + ops.front().bytes.size() <= batchBytes && int(batch.size()) < batchBuffers) {
                batched += ops.front().bytes.size();
                batch.push_back(std::move(ops.front().bytes));
                ops.pop_front();
            }
            const bool failedBefore = !failure.isEmpty();
            lock.unlock();

            QString error;
            switch (op.kind) {
            case Op::Write: {
                if (failedBefore)
                    break;
#ifndef Q_OS_WIN
                error = writeAt(handle, op.offset, batch);
#else
                qint64 at = op.offset;
                for (const QByteArray &b : batch) {
                    if (!file.seek(at) || file.write(b) != b.size()) {
                        error = file.errorString();
                        break;
                    }
                    at += b.size();
                }
#endif
                if (error.isEmpty()) {
                    written[size_t(op.segment)] += batched;
                    writeBehind(batched, self);
                }
                break;
            }
            case Op::Checkpoint: checkpointBeside(op.promise, self); break;
            case Op::Close: {
                {
                    QMutexLocker lock(&besideMutex);
                    closed = true;
                    while (besideRunning > 0)
                        besideDone.wait(&besideMutex);
                }
                const QString syncError = file.isOpen() ? syncData(handle) : QString();
                if (!syncError.isEmpty() && !failedBefore)
                    error = syncError;
                const QList<qint64> now = syncError.isEmpty() && !syncFailed ? counts() : QList<qint64>();
                file.close();
                op.promise->addResult(now);
                op.promise->finish();
                break;
            }
            }

            lock.relock();
            queued -= batched;
            for (QByteArray &b : batch)
                recycle(std::move(b));
            bool notifyDrained = false;
            if (wantDrained && queued <= lowWater) {
                wantDrained = false;
                notifyDrained = true;
            }
            lock.unlock();
            if (!error.isEmpty())
                fail(error, self);
            if (notifyDrained)
                post([](PartFile *p) { emit p->drained(); }, self);
        }
    }
};

PartFile::PartFile(QString path, QList<qint64> done, QObject *parent)
    : QObject(parent), state_(std::make_shared<State>(std::move(path), done))
{
    state_->owner = this;
}

PartFile::~PartFile()
{
    // Writes still queued carry on; the file closes with the last reference.
    state_->owner = nullptr;
    auto state = state_;
    state->enqueue(State::Op{State::Op::Close, 0, 0, {}, std::make_shared<QPromise<QList<qint64>>>()}, state);
}

QThreadPool *PartFile::pool()
{
    static QThreadPool *p = [] {
        auto *pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(8);
        return pool;
    }();
    return p;
}

QCoro::Task<> PartFile::create(QString path, qint64 total)
{
    QFuture<QString> job = onPool([path, total] {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw systemError(file);
        if (total <= 0)
            return;
#if defined(Q_OS_LINUX)
        // Reserve the blocks so that a full disk shows now rather than midway.
        if (::fallocate(file.handle(), 0, 0, total) == 0)
            return;
        const int error = errno;
        if (error != EOPNOTSUPP && error != ENOSYS)
            throw std::runtime_error(std::strerror(error));
#endif
        if (!file.resize(total))
            throw systemError(file);
    });
    const QString error = co_await job;
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
}

QCoro::Task<> PartFile::open()
{
    auto state = state_;
    QFuture<QString> job = onPool([state] {
        // Read-write neither truncates nor fails on a missing file; unbuffered,
        // so a write that returned is with the system, not in this process.
        if (!state->file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
            throw systemError(state->file);
        state->handle = state->file.handle();
    });
    const QString error = co_await job;
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
}

QByteArray PartFile::takeBuffer()
{
    QByteArray buffer;
    {
        QMutexLocker lock(&state_->mutex);
        if (!state_->spare.empty()) {
            buffer = std::move(state_->spare.back());
            state_->spare.pop_back();
        }
    }
    if (buffer.capacity() < bufferSize)
        buffer = QByteArray(bufferSize, Qt::Uninitialized);
    else
        buffer.resize(bufferSize);
    return buffer;
}

void PartFile::giveBack(QByteArray buffer)
{
    QMutexLocker lock(&state_->mutex);
    state_->recycle(std::move(buffer));
}

void PartFile::write(int segment, qint64 offset, QByteArray bytes)
{
    if (bytes.isEmpty())
        return;
    state_->enqueue(State::Op{State::Op::Write, segment, offset, std::move(bytes), {}}, state_);
}

qint64 PartFile::queuedBytes() const
{
    QMutexLocker lock(&state_->mutex);
    return state_->queued;
}

bool PartFile::congested()
{
    QMutexLocker lock(&state_->mutex);
    if (state_->queued < highWater)
        return false;
    state_->wantDrained = true;
    return true;
}

qint64 PartFile::written(int segment) const
{
    return state_->written[size_t(segment)].load();
}

QString PartFile::failure() const
{
    QMutexLocker lock(&state_->mutex);
    return state_->failure;
}

QCoro::Task<QList<qint64>> PartFile::finishOps(bool closeAfter)
{
    auto promise = std::make_shared<QPromise<QList<qint64>>>();
    QFuture<QList<qint64>> future = promise->future();
    promise->start();
    state_->enqueue(State::Op{closeAfter ? State::Op::Close : State::Op::Checkpoint, 0, 0, {}, promise}, state_);
    const QList<qint64> counts = co_await future;
    co_return counts;
}

QCoro::Task<QList<qint64>> PartFile::checkpoint()
{
    return finishOps(false);
}

QCoro::Task<QList<qint64>> PartFile::close()
{
    return finishOps(true);
}

} // namespace velmora
