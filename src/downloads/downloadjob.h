#pragma once

#include "downloads/downloaditem.h"

#include <QByteArray>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class QTimer;

namespace velmora {

class DownloadManager;
class PartFile;

namespace downloadjob {
class Exchange;
class Gate;
} // namespace downloadjob

// The message of a failed answer's status: 401, 403, 404 and 410 are
// "expired", anything else "خطای سرور (<status>)".
QString httpErrorMessage(int status);

// A Content-Range value "bytes <first>-<last>/<total>"; total is absent for "*".
struct ContentRange
{
    qint64 first = 0;
    qint64 last = 0;
    std::optional<qint64> total;
};
std::optional<ContentRange> parseContentRange(const QByteArray &value);

// The transfer of one item: learns the size and range support, plans the
// file as byte ranges, fetches them over one connection each into the
// preallocated part file, retries broken connections with growing waits,
// reports progress twice a second, saves the plan while it runs, and at the
// end renames the part file and fetches the subtitle beside it.
class DownloadJob : public QObject
{
    Q_OBJECT

public:
    DownloadJob(DownloadManager *manager, std::shared_ptr<DownloadItem> item, QObject *parent = nullptr);
    ~DownloadJob() override;

    const std::shared_ptr<DownloadItem> &item() const { return item_; }

    // Completes when the file is finished; fails with DownloadException,
    // Cancelled or another error.
    QCoro::Task<> run();
    // Sets the cancelled flag and stops every connection at once.
    void cancel();
    // Stops every connection at once (the flags say why).
    void stopAll();
    bool cancelled() const { return cancelled_; }
    void setCancelled() { cancelled_ = true; }
    // Copies the byte counts into the item: each segment's done count is what
    // is durably in the part file, `downloaded` the live count.
    void syncSegments();
    // Makes the part file's bytes durable and takes them as the segments'
    // done counts (nothing while no part file is open).
    QCoro::Task<> checkpoint();

    // The plan of a file: split into `connections` ranges only with range
    // support and a total of at least splitThreshold; one open segment when
    // the total is not known.
    static QList<Segment> plan(qint64 total, bool ranges, int connections);
    static constexpr qint64 splitThreshold = 16'777'216;

    // The size and whether byte ranges are served.
    struct Probe
    {
        qint64 total = 0;
        bool ranges = false;
        // The answer's strong ETag, else its Last-Modified; absent when it has neither.
        std::optional<QString> validator;
    };
    QCoro::Task<Probe> probe();

    // Runs right after a new part file is made, before its plan is saved
    // (velmora-fetch stops the process there on request, to check that the
    // list never describes an emptied file).
    static std::function<void()> afterPartCreated;
    // Runs right after the finished file took its name, before the list says
    // "completed" (velmora-fetch stops there on request).
    static std::function<void()> afterRename;

    // The subtitle's path beside the finished file: its name with a subtitle
    // extension (srt, ass, ssa, vtt, sub; else srt), numbered " (2)" and on
    // while that name is the file itself, its ".part" or is already there.
    static QString subtitlePathFor(const QString &filePath, const QString &subtitleUrl);

private:
    using Exchange = downloadjob::Exchange;
    using Gate = downloadjob::Gate;

    bool stopped() const { return cancelled_ || stopping_; }
    bool needsPlan() const;
    // Whether the list holds every byte as written, the part file is gone
    // and the finished file is there at its size: the rename was done.
    bool finishedOnDisk() const;
    QNetworkAccessManager *client(int index);
    void closeClients();
    std::shared_ptr<Exchange> startExchange(QNetworkAccessManager *client, const QUrl &url, const QByteArray &range,
                                            const QByteArray &ifRange);
    QCoro::Task<std::shared_ptr<Exchange>> get(int clientIndex, QUrl url, QByteArray range, QByteArray ifRange = {});
    QCoro::Task<> sleep(std::chrono::milliseconds wait);
    // How one request of a segment ended; `why` names a counted failure,
    // `failure` is what a failed one throws.
    struct Attempt
    {
        enum class Kind { Done, Again, AgainCounted, Failed };
        Kind kind = Kind::Done;
        QString why;
        std::exception_ptr failure;
    };
    QCoro::Task<> fetchSegment(int index);
    // The request for the segment's bytes from `offset`, its head checked.
    QCoro::Task<std::shared_ptr<Exchange>> request(int index, qint64 offset);
    // The answer's body into the part file until it ends.
    QCoro::Task<> stream(std::shared_ptr<Exchange> ex, int index);
    QCoro::Task<Attempt> attempt(int index, qint64 offset);
    Attempt classifyFailure(std::exception_ptr failure) const;
    Attempt classifyEnd(const Exchange &ex, int index) const;
    QCoro::Task<> runSegment(int index, std::shared_ptr<Gate> allDone);
    void checkAnswer(const Exchange &ex, int index, qint64 offset) const;
    void readBody(Exchange &ex, int index, bool final);
    void pumpAll();
    void onTick();
    QCoro::Task<> saveProgress();
    void recordFailure(std::exception_ptr failure);
    QCoro::Task<> fetchSubtitle();
    QCoro::Task<> transfer();
    QCoro::Task<> planAnew(int connections);
    bool startsOver(std::exception_ptr failure, int replans);

    QPointer<DownloadManager> manager_;
    std::shared_ptr<DownloadItem> item_;
    bool cancelled_ = false;
    bool stopping_ = false;
    std::vector<QPointer<QNetworkAccessManager>> clients_;
    std::vector<std::weak_ptr<Exchange>> exchanges_;
    std::vector<std::weak_ptr<Gate>> waiters_;
    std::unique_ptr<PartFile> part_;
    QList<qint64> counters_; // bytes received and queued per segment
    QList<qint64> durable_; // bytes durably in the part file per segment

    // The state of a run for its progress tick.
    QTimer *tick_ = nullptr;
    qint64 previousSum_ = 0;
    QElapsedTimer previousTick_;
    QElapsedTimer lastSave_;
    bool saving_ = false;
    double speed_ = 0;
    std::exception_ptr firstFailure_;
    int running_ = 0; // segment fetches still running
};

} // namespace velmora
