#include "downloads/downloadjob.h"

#include "downloads/downloadjob_p.h"
#include "downloads/downloadmanager.h"
#include "downloads/partfile.h"

#include "core/base/appinfo.h"
#include "core/base/applog.h"
#include "core/base/errors.h"
#include "core/base/tasks.h"
#include "core/net/httpclient.h"
#include "core/net/request.h"
#include "core/store/storage.h"
#include "platform/filesync.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace velmora {

namespace downloadjob {

namespace {

// Ends a reply that is still running, without abort(): an abort sets an
// error of its own, and the request's own error (a refused range, an
// expired link, a broken connection) may already be on its way from Qt's
// network thread; it would then come as a second error (Qt 6.4: it warns
// "this method must only be called once"). The reply is closed (no
// more bytes are read from it) and deleted later, which stops the request
// in the network thread and drops whatever was still on its way.
void release(QNetworkReply *reply)
{
    if (!reply)
        return;
    if (!reply->isFinished())
        reply->QIODevice::close();
    reply->deleteLater();
}

} // namespace

void Gate::open()
{
    if (open_)
        return;
    open_ = true;
    QMetaObject::invokeMethod(
        this, [this] { emit opened(); }, Qt::QueuedConnection);
}

QCoro::Task<> wait(std::shared_ptr<Gate> gate)
{
    if (!gate->isOpen())
        co_await nextEmission(gate.get(), &Gate::opened);
}

Exchange::Exchange(QNetworkReply *r, QNetworkAccessManager *c) : reply(r), client(c)
{
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, [this] {
        switch (phase) {
        case Phase::Connecting:
            timedOut = QStringLiteral("no connection within %1 ms").arg(DownloadTiming::connectTimeout.count());
            break;
        case Phase::Waiting:
            timedOut = QStringLiteral("no answer within %1 ms").arg(DownloadTiming::headTimeout.count());
            break;
        default: timedOut = QStringLiteral("no data for %1 ms").arg(DownloadTiming::idleTimeout.count()); break;
        }
        errored = true;
        errorText = *timedOut;
        finishNow();
    });
    connect(reply, &QNetworkReply::requestSent, this, [this] {
        if (phase == Phase::Connecting) {
            phase = Phase::Waiting;
            timer.start(DownloadTiming::headTimeout);
        }
    });
    connect(reply, &QNetworkReply::redirected, this, [this] {
        phase = Phase::Connecting;
        timer.start(DownloadTiming::connectTimeout);
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, &Exchange::onMetaData);
    connect(reply, &QNetworkReply::readyRead, this, [this] {
        if (phase != Phase::Body)
            onMetaData();
        if (phase != Phase::Body)
            return;
        if (!blocked)
            timer.start(DownloadTiming::idleTimeout);
        if (onData)
            onData(false);
    });
    connect(reply, &QNetworkReply::finished, this, &Exchange::onFinished);
    timer.start(DownloadTiming::connectTimeout);
}

Exchange::~Exchange()
{
    if (reply) {
        disconnect(reply, nullptr, this, nullptr);
        release(reply);
    }
}

void Exchange::onMetaData()
{
    if (!reply || phase == Phase::Body || phase == Phase::Done)
        return;
    const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!code.isValid())
        return;
    const int value = code.toInt();
    // The head of a redirect is not the answer: the client follows it (or
    // ends the request with an error when it may not).
    const bool redirect = value == 301 || value == 302 || value == 303 || value == 307 || value == 308;
    if (redirect && !reply->rawHeader("Location").isEmpty() && !reply->isFinished())
        return;
    status = value;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid())
        contentLength = length.toLongLong();
    contentRange = reply->rawHeader("Content-Range");
    etag = reply->rawHeader("ETag").trimmed();
    lastModified = reply->rawHeader("Last-Modified").trimmed();
    phase = Phase::Body;
    armIdle();
    head->open();
}

void Exchange::armIdle()
{
    if (phase == Phase::Body && !blocked)
        timer.start(DownloadTiming::idleTimeout);
    else if (phase == Phase::Body)
        timer.stop();
}

void Exchange::onFinished()
{
    if (phase == Phase::Done)
        return;
    onMetaData();
    phase = Phase::Done;
    timer.stop();
    if (!cutShort && reply && reply->error() != QNetworkReply::NoError) {
        errored = true;
        errorText = timedOut ? *timedOut : reply->errorString();
    }
    head->open();
    end->open();
}

void Exchange::stop()
{
    if (phase != Phase::Done)
        finishNow();
}

void Exchange::finishNow()
{
    phase = Phase::Done;
    timer.stop();
    if (reply) {
        disconnect(reply, nullptr, this, nullptr);
        release(reply);
    }
    head->open();
    end->open();
}

} // namespace downloadjob

using downloadjob::Exchange;
using downloadjob::Gate;

namespace {

const QString folderFailed = QStringLiteral("پوشه دانلود ساخته نشد: ");
const QString noConnection = QStringLiteral("اتصال برقرار نشد: ");
const QString noSpace = QStringLiteral("فضای کافی روی دیسک نیست یا فایل ساخته نشد: ");
const QString openFailed = QStringLiteral("فایل باز نشد: ");
const QString writeFailed = QStringLiteral("خطا در نوشتن فایل: ");
const QString broken = QStringLiteral("دانلود قطع شد: ");
const QString renameFailed = QStringLiteral("فایل نهایی ساخته نشد: ");
const QString wrongPart = QStringLiteral("سرور بخش خواسته شده از فایل را نفرستاد");
const QString fileChanged = QStringLiteral("فایل روی سرور عوض شد");

// The most an answer's buffer holds, always: past it Qt's network thread
// stops reading the connection until the job has taken the bytes, so memory
// stays the same whatever the file's size and however far the UI thread or
// the disk is behind.
constexpr qint64 readBufferSize = 1 << 20;

// An answer that does not fit the requested bytes. It fails the run at once;
// the bytes are never written anywhere.
class AnswerMismatch : public DownloadException
{
public:
    // TotalChanged and VersionChanged: the server holds another file now.
    enum class Kind { WrongRange, RangesRefused, TotalChanged, VersionChanged };
    AnswerMismatch(Kind k, QString detail)
        : DownloadException(k == Kind::TotalChanged || k == Kind::VersionChanged ? fileChanged : wrongPart), kind(k),
          detail_(std::move(detail))
    {
        setWhat(QStringLiteral("DownloadException: ") + message() + QStringLiteral(" (") + detail_ + u')');
    }
    Kind kind;

private:
    QString detail_;
};

// Writes the file beside its name and renames it into place once every
// byte is on the disk; nothing at the name on failure. Unbuffered (Qt 6.4:
// a buffered QSaveFile flushes inside commit() without looking at the
// result, and would give a file cut short on a full disk its name).
QString writeWholeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    const auto failed = [&file](const QString &why) {
        file.cancelWriting();
        return why.isEmpty() ? QStringLiteral("write failed") : why;
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed(file.errorString());
    for (qsizetype at = 0; at < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + at, bytes.size() - at);
        if (written <= 0)
            return failed(file.errorString());
        at += written;
    }
    if (!file.flush() || file.error() != QFileDevice::NoError)
        return failed(file.errorString());
    if (const QString why = platform::syncFileData(file.handle()); !why.isEmpty())
        return failed(why);
    if (!file.commit())
        return file.errorString().isEmpty() ? QStringLiteral("write failed") : file.errorString();
    return {};
}

QString failureText(const std::exception &e)
{
    if (const auto *app = dynamic_cast<const AppError *>(&e))
        return app->message();
    return QString::fromLocal8Bit(e.what());
}

std::optional<qint64> wholeNumber(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// What names the answer's version of the file: a strong ETag, else the
// Last-Modified date (both are what If-Range takes); absent when neither.
std::optional<QString> validatorOf(const Exchange &ex)
{
    if (!ex.etag.isEmpty() && !ex.etag.startsWith("W/"))
        return QString::fromLatin1(ex.etag);
    if (!ex.lastModified.isEmpty())
        return QString::fromLatin1(ex.lastModified);
    return std::nullopt;
}

// Whether the answer names a version other than the stored one. An answer
// that does not carry the same kind of validator says nothing.
bool otherVersion(const Exchange &ex, const QString &stored)
{
    const QByteArray mine = stored.toLatin1();
    if (stored.startsWith(u'"') || stored.startsWith(QStringLiteral("W/")))
        return !ex.etag.isEmpty() && ex.etag != mine;
    return !ex.lastModified.isEmpty() && ex.lastModified != mine;
}

} // namespace

QString httpErrorMessage(int status)
{
    if (status == 401 || status == 403 || status == 404 || status == 410)
        return DownloadException::expired;
    return QStringLiteral("خطای سرور (%1)").arg(status);
}

std::optional<ContentRange> parseContentRange(const QByteArray &value)
{
    const QByteArray v = value.trimmed();
    if (!v.startsWith("bytes "))
        return std::nullopt;
    const QByteArray rest = v.sliced(6).trimmed();
    const qsizetype dash = rest.indexOf('-');
    const qsizetype slash = rest.indexOf('/');
    if (dash <= 0 || slash <= dash)
        return std::nullopt;
    const auto first = wholeNumber(QByteArrayView(rest).first(dash));
    const auto last = wholeNumber(QByteArrayView(rest).sliced(dash + 1, slash - dash - 1));
    const QByteArrayView totalText = QByteArrayView(rest).sliced(slash + 1);
    if (!first || !last || *last < *first)
        return std::nullopt;
    ContentRange range{*first, *last, std::nullopt};
    if (totalText != "*") {
        range.total = wholeNumber(totalText);
        if (!range.total || *range.total <= *last)
            return std::nullopt;
    }
    return range;
}

// ---------------------------------------------------------------------------

DownloadJob::DownloadJob(DownloadManager *manager, std::shared_ptr<DownloadItem> item, QObject *parent)
    : QObject(parent), manager_(manager), item_(std::move(item))
{ }

DownloadJob::~DownloadJob()
{
    stopAll();
}

std::function<void()> DownloadJob::afterPartCreated;
std::function<void()> DownloadJob::afterRename;

QList<Segment> DownloadJob::plan(qint64 total, bool ranges, int connections)
{
    if (total <= 0)
        return {Segment{0, -1, 0}};
    const qint64 count = ranges && total >= splitThreshold ? std::clamp(connections, 1, 16) : 1;
    const qint64 size = (total + count - 1) / count;
    QList<Segment> out;
    for (qint64 start = 0; start < total; start += size)
        out.append(Segment{start, std::min(start + size, total) - 1, 0});
    return out;
}

bool DownloadJob::needsPlan() const
{
    if (item_->segments.isEmpty() || !item_->resumable || item_->total <= 0)
        return true;
    // A stored plan must cover the file from its first byte to its last, in
    // order, with counts inside each range; anything else is planned anew
    // rather than trusted with offsets.
    qint64 next = 0;
    for (const Segment &s : item_->segments) {
        if (s.start != next || s.end < s.start || s.done < 0 || s.done > s.end - s.start + 1)
            return true;
        next = s.end + 1;
    }
    if (next != item_->total)
        return true;
    return !QFileInfo(item_->partPath()).isFile();
}

bool DownloadJob::finishedOnDisk() const
{
    const qint64 total = item_->total;
    if (total <= 0 || item_->segments.isEmpty())
        return false;
    // Every range whole, from the first byte to the last (an open end counts
    // the bytes it got).
    qint64 next = 0;
    for (const Segment &s : item_->segments) {
        const qint64 size = s.end < 0 ? total - s.start : s.end - s.start + 1;
        if (s.start != next || size <= 0 || s.done != size)
            return false;
        next = s.start + size;
    }
    if (next != total)
        return false;
    const QFileInfo part(item_->partPath());
    const QFileInfo file(item_->filePath);
    return !part.exists() && !part.isSymLink() && file.isFile() && !file.isSymLink() && file.size() == total;
}

QNetworkAccessManager *DownloadJob::client(int index)
{
    if (size_t(index) >= clients_.size())
        clients_.resize(size_t(index) + 1);
    if (!clients_[size_t(index)]) {
        QNetworkAccessManager *c = createHttpClient(this);
        c->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        c->setAutoDeleteReplies(false);
        clients_[size_t(index)] = c;
    }
    return clients_[size_t(index)];
}

void DownloadJob::closeClients()
{
    // Deleting a client drops its connections.
    for (auto &c : clients_) {
        if (c)
            c->deleteLater();
    }
    clients_.clear();
}

void DownloadJob::stopAll()
{
    for (const auto &weak : exchanges_) {
        if (const auto ex = weak.lock())
            ex->stop();
    }
    exchanges_.clear();
    for (const auto &weak : waiters_) {
        if (const auto gate = weak.lock())
            gate->open();
    }
    waiters_.clear();
    closeClients();
}

void DownloadJob::cancel()
{
    cancelled_ = true;
    stopAll();
}

void DownloadJob::syncSegments()
{
    if (counters_.size() != item_->segments.size() || durable_.size() != counters_.size())
        return;
    qint64 sum = 0;
    for (qsizetype i = 0; i < counters_.size(); ++i) {
        item_->segments[i].done = durable_[i];
        sum += counters_[i];
    }
    item_->downloaded = sum;
}

QCoro::Task<> DownloadJob::checkpoint()
{
    if (!part_)
        co_return;
    QPointer<DownloadJob> self(this);
    auto syncing = part_->checkpoint();
    const QList<qint64> counts = co_await std::move(syncing);
    if (self && counts.size() == durable_.size())
        durable_ = counts;
}

std::shared_ptr<Exchange> DownloadJob::startExchange(QNetworkAccessManager *c, const QUrl &url, const QByteArray &range,
                                                     const QByteArray &ifRange)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    // Bodies are written byte for byte: no compression, and HTTP/1.1 so that
    // every segment has a connection of its own.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(10);
    if (!range.isEmpty())
        request.setRawHeader("Range", range);
    // The range only of the same version of the file, else the whole new one.
    if (!range.isEmpty() && !ifRange.isEmpty())
        request.setRawHeader("If-Range", ifRange);
    QNetworkReply *reply = c->get(request);
    reply->setReadBufferSize(readBufferSize);
    auto ex = std::make_shared<Exchange>(reply, c);
    exchanges_.erase(std::remove_if(exchanges_.begin(), exchanges_.end(), [](const auto &w) { return w.expired(); }),
                     exchanges_.end());
    exchanges_.push_back(ex);
    return ex;
}

QCoro::Task<std::shared_ptr<Exchange>> DownloadJob::get(int clientIndex, QUrl url, QByteArray range, QByteArray ifRange)
{
    QNetworkAccessManager *c = client(clientIndex);
    std::shared_ptr<Exchange> ex = startExchange(c, url, range, ifRange);
    auto head = ex->head;
    co_await wait(head);
    // A proxy that cannot be reached is passed by once, when the proxy choice
    // allows a direct connection.
    if (!stopped() && !ex->hasHead() && ex->reply && !ex->timedOut && mayRetryDirect(c, ex->reply)) {
        ex = startExchange(directClientFor(c), url, range, ifRange);
        auto again = ex->head;
        co_await wait(again);
    }
    co_return ex;
}

QCoro::Task<> DownloadJob::sleep(std::chrono::milliseconds wait)
{
    auto gate = std::make_shared<Gate>();
    waiters_.erase(std::remove_if(waiters_.begin(), waiters_.end(), [](const auto &w) { return w.expired(); }),
                   waiters_.end());
    waiters_.push_back(gate);
    QTimer::singleShot(wait, gate.get(), [g = gate.get()] { g->open(); });
    co_await downloadjob::wait(gate);
}

// ---------------------------------------------------------------------------

QCoro::Task<DownloadJob::Probe> DownloadJob::probe()
{
    auto getting = get(0, QUrl(item_->url), QByteArrayLiteral("bytes=0-0"));
    std::shared_ptr<Exchange> ex = co_await std::move(getting);
    if (cancelled_)
        throw Cancelled();
    if (!ex->hasHead())
        throw DownloadException(noConnection + (ex->timedOut ? *ex->timedOut : ex->errorText));
    // The body is never read.
    ex->stop();
    Probe result;
    if (ex->status == 206) {
        const qsizetype slash = ex->contentRange.lastIndexOf('/');
        const auto total =
            slash < 0 ? std::nullopt : wholeNumber(QByteArrayView(ex->contentRange).sliced(slash + 1).trimmed());
        result.total = total.value_or(0);
        result.ranges = result.total > 0;
    } else if (ex->status < 200 || ex->status > 299) {
        throw DownloadException(httpErrorMessage(ex->status));
    } else {
        result.total = ex->contentLength && *ex->contentLength > 0 ? *ex->contentLength : 0;
    }
    result.validator = validatorOf(*ex);
    co_return result;
}

void DownloadJob::checkAnswer(const Exchange &ex, int index, qint64 offset) const
{
    using Kind = AnswerMismatch::Kind;
    const qint64 total = item_->total;
    const auto range = parseContentRange(ex.contentRange);
    const bool onlyFromStart = index == 0 && offset == 0 && item_->segments.size() == 1;
    if (item_->validator && otherVersion(ex, *item_->validator))
        throw AnswerMismatch(
            Kind::VersionChanged,
            QStringLiteral("version %1, expected %2")
                .arg(QString::fromLatin1(ex.etag.isEmpty() ? ex.lastModified : ex.etag), *item_->validator));
    if (item_->resumable) {
        // A whole answer to a range asked for with If-Range: the version did not match.
        if (ex.status == 200 && item_->validator && !onlyFromStart)
            throw AnswerMismatch(Kind::VersionChanged, QStringLiteral("a whole answer to If-Range"));
        // A whole answer is the file itself when it is asked for from its first byte.
        if (ex.status == 200 && onlyFromStart && (!ex.contentLength || *ex.contentLength == total))
            return;
        if (ex.status != 206)
            throw AnswerMismatch(Kind::RangesRefused, QStringLiteral("status %1 to a range request").arg(ex.status));
        if (range && range->total && *range->total != total)
            throw AnswerMismatch(Kind::TotalChanged,
                                 QStringLiteral("total %1, expected %2").arg(*range->total).arg(total));
        if (!range || !range->total || range->first != offset)
            throw AnswerMismatch(Kind::WrongRange,
                                 QStringLiteral("Content-Range \"%1\" for offset %2")
                                     .arg(QString::fromLatin1(ex.contentRange))
                                     .arg(offset));
        return;
    }
    // Without ranges the one segment is always fetched from its first byte.
    if (!onlyFromStart)
        throw AnswerMismatch(Kind::WrongRange, QStringLiteral("a whole answer for offset %1").arg(offset));
    if (ex.status == 206 && (!range || range->first != 0))
        throw AnswerMismatch(
            Kind::WrongRange,
            QStringLiteral("Content-Range \"%1\" for a whole answer").arg(QString::fromLatin1(ex.contentRange)));
    const std::optional<qint64> length = ex.status == 206 && range ? range->total : ex.contentLength;
    if (total > 0 && length && *length != total)
        throw AnswerMismatch(Kind::TotalChanged, QStringLiteral("length %1, expected %2").arg(*length).arg(total));
}

void DownloadJob::readBody(Exchange &ex, int index, bool final)
{
    QNetworkReply *reply = ex.reply;
    if (!reply || ex.cutShort || !reply->isOpen())
        return;
    for (;;) {
        if (!final && part_->congested()) {
            // The disk is behind: the bytes wait in the answer's buffer, and
            // once it is full the connection waits too (`drained` reads on).
            ex.blocked = true;
            ex.armIdle();
            return;
        }
        if (ex.blocked) {
            ex.blocked = false;
            ex.armIdle();
        }
        QByteArray chunk = part_->takeBuffer();
        const qint64 got = reply->read(chunk.data(), chunk.size());
        if (got <= 0) {
            part_->giveBack(std::move(chunk));
            return;
        }
        chunk.resize(got);
        ex.received += got;
        const Segment &seg = item_->segments[index];
        const qint64 missing = seg.end < 0 ? got : seg.end - seg.start - counters_[index] + 1;
        const qint64 take = std::min<qint64>(missing, got);
        if (take > 0) {
            const qint64 at = seg.start + counters_[index];
            counters_[index] += take;
            if (take < got)
                chunk.resize(take);
            part_->write(index, at, std::move(chunk));
        }
        if (take < got) {
            // The segment has all its bytes; the rest of the body is dropped.
            ex.cutShort = true;
            ex.stop();
            return;
        }
    }
}

void DownloadJob::pumpAll()
{
    for (const auto &weak : exchanges_) {
        const auto ex = weak.lock();
        if (ex && ex->blocked && ex->onData)
            ex->onData(false);
    }
}

// One segment: attempts until its range is whole. What each attempt's end
// means is decided in one place (classifyFailure, classifyEnd): done;
// again at once for the missing bytes (a body that ended short); again
// after a growing wait, counted (a broken connection, a server error); or
// failed (stopped, an expired link, an answer that does not fit the plan,
// any break without ranges). The sixth counted failure fails the segment.
QCoro::Task<> DownloadJob::fetchSegment(int index)
{
    int failures = 0;
    for (;;) {
        if (stopped())
            throw Cancelled();
        const Segment seg = item_->segments[index];
        const qint64 offset = seg.start + counters_[index];
        if (seg.end >= 0 && offset > seg.end)
            co_return;
        auto attempting = attempt(index, offset);
        const Attempt outcome = co_await std::move(attempting);
        switch (outcome.kind) {
        case Attempt::Kind::Done: co_return;
        case Attempt::Kind::Failed: std::rethrow_exception(outcome.failure);
        case Attempt::Kind::AgainCounted:
            if (++failures > 5)
                throw DownloadException(broken + outcome.why);
            break;
        case Attempt::Kind::Again: break;
        }
        // Counted failures wait 2, 4, 8, 16, 16 units; a short body waits
        // as long as the failures so far say.
        auto waiting = sleep(DownloadTiming::backoffUnit * (1 << std::min(failures, 4)));
        co_await std::move(waiting);
    }
}

QCoro::Task<std::shared_ptr<Exchange>> DownloadJob::request(int index, qint64 offset)
{
    const Segment seg = item_->segments[index];
    QByteArray range;
    QByteArray ifRange;
    if (item_->resumable) {
        range = "bytes=" + QByteArray::number(offset) + '-' + QByteArray::number(seg.end);
        ifRange = item_->validator.value_or(QString()).toLatin1();
    }
    auto getting = get(index, QUrl(item_->url), range, ifRange);
    std::shared_ptr<Exchange> ex = co_await std::move(getting);
    if (stopped())
        throw Cancelled();
    if (!ex->hasHead())
        throw NetworkError(ex->timedOut ? *ex->timedOut : ex->errorText);
    if (ex->status < 200 || ex->status > 299) {
        ex->stop();
        throw DownloadException(httpErrorMessage(ex->status));
    }
    try {
        checkAnswer(*ex, index, offset);
    } catch (const AnswerMismatch &) {
        ex->stop();
        throw;
    }
    co_return ex;
}

QCoro::Task<> DownloadJob::stream(std::shared_ptr<Exchange> ex, int index)
{
    Exchange *raw = ex.get();
    ex->onData = [this, raw, index](bool final) { readBody(*raw, index, final); };
    readBody(*ex, index, false);
    auto ended = ex->end;
    co_await wait(ended);
    if (stopped())
        throw Cancelled();
    ex->onData = nullptr;
    if (!ex->cutShort) {
        // What is left in the answer's buffer, whatever the queue holds;
        // also when the connection broke: the bytes handed over before
        // the break stay readable and are the range's own. What Qt's
        // network thread still held back beyond the buffer's limit is
        // dropped with the break and never counted, so the next
        // request asks for exactly the bytes after the written ones.
        readBody(*ex, index, true);
    }
    if (!ex->errored && !ex->cutShort && ex->contentLength && ex->received < *ex->contentLength) {
        ex->errored = true;
        ex->errorText =
            QStringLiteral("the answer ended after %1 of %2 bytes").arg(ex->received).arg(*ex->contentLength);
    }
}

QCoro::Task<DownloadJob::Attempt> DownloadJob::attempt(int index, qint64 offset)
{
    std::shared_ptr<Exchange> ex;
    std::exception_ptr failure;
    try {
        auto requesting = request(index, offset);
        ex = co_await std::move(requesting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_return classifyFailure(failure);
    auto streaming = stream(ex, index);
    co_await std::move(streaming);
    co_return classifyEnd(*ex, index);
}

DownloadJob::Attempt DownloadJob::classifyFailure(std::exception_ptr failure) const
{
    try {
        std::rethrow_exception(failure);
    } catch (const Cancelled &) {
    } catch (const AnswerMismatch &) {
    } catch (const DownloadException &e) {
        // An expired link is not asked again; a server error is, with ranges.
        if (e.message() != DownloadException::expired && item_->resumable)
            return Attempt{Attempt::Kind::AgainCounted, e.message(), nullptr};
    } catch (const std::exception &e) {
        if (stopped())
            return Attempt{Attempt::Kind::Failed, {}, std::make_exception_ptr(Cancelled())};
        if (!item_->resumable)
            return Attempt{
                Attempt::Kind::Failed, {}, std::make_exception_ptr(DownloadException(broken + failureText(e)))};
        return Attempt{Attempt::Kind::AgainCounted, failureText(e), nullptr};
    } catch (...) { }
    return Attempt{Attempt::Kind::Failed, {}, failure};
}

DownloadJob::Attempt DownloadJob::classifyEnd(const Exchange &ex, int index) const
{
    const Segment now = item_->segments[index];
    const bool whole = now.end >= 0 && now.start + counters_[index] > now.end;
    // Every byte of the range came, whatever ended the answer after them.
    if (whole)
        return Attempt{Attempt::Kind::Done, {}, nullptr};
    if (ex.errored) {
        if (!item_->resumable)
            return Attempt{
                Attempt::Kind::Failed, {}, std::make_exception_ptr(DownloadException(broken + ex.errorText))};
        return Attempt{Attempt::Kind::AgainCounted, ex.errorText, nullptr};
    }
    // An open end is done when its answer ends well.
    if (now.end < 0)
        return Attempt{Attempt::Kind::Done, {}, nullptr};
    if (!item_->resumable)
        return Attempt{Attempt::Kind::Failed,
                       {},
                       std::make_exception_ptr(DownloadException(broken + QStringLiteral("the answer ended early")))};
    // A body that ended short is asked again for the missing bytes, not counted.
    return Attempt{Attempt::Kind::Again, {}, nullptr};
}

void DownloadJob::recordFailure(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const Cancelled &) {
    } catch (...) {
        if (!firstFailure_)
            firstFailure_ = failure;
    }
    stopping_ = true;
    stopAll();
}

QCoro::Task<> DownloadJob::runSegment(int index, std::shared_ptr<Gate> allDone)
{
    QPointer<DownloadJob> self(this);
    std::exception_ptr failure;
    try {
        auto fetching = fetchSegment(index);
        co_await std::move(fetching);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        recordFailure(failure);
    if (--running_ == 0)
        allDone->open();
}

void DownloadJob::onTick()
{
    qint64 sum = 0;
    for (const qint64 c : counters_)
        sum += c;
    const qint64 elapsed = std::max<qint64>(1, previousTick_.restart());
    const qint64 increase = std::max<qint64>(0, sum - previousSum_);
    const double instant = double(increase) * 1000.0 / double(elapsed);
    speed_ = speed_ == 0 ? instant : 0.7 * speed_ + 0.3 * instant;
    previousSum_ = sum;
    syncSegments();
    item_->speed = std::llround(speed_);
    if (manager_)
        manager_->onProgress();
    if (lastSave_.elapsed() >= DownloadTiming::saveEvery.count() && !saving_) {
        lastSave_.restart();
        spawn(saveProgress());
    }
}

QCoro::Task<> DownloadJob::saveProgress()
{
    QPointer<DownloadJob> self(this);
    saving_ = true;
    auto syncing = checkpoint();
    co_await std::move(syncing);
    if (!self)
        co_return;
    saving_ = false;
    syncSegments();
    if (manager_) {
        auto saving = manager_->save();
        co_await std::move(saving);
    }
}

// ---------------------------------------------------------------------------

QCoro::Task<> DownloadJob::transfer()
{
    const QString partPath = item_->partPath();
    QList<qint64> done;
    for (const Segment &s : item_->segments)
        done.append(s.done);

    part_ = std::make_unique<PartFile>(partPath, done);
    try {
        auto opening = part_->open();
        co_await std::move(opening);
    } catch (const std::exception &e) {
        part_.reset();
        throw DownloadException(openFailed + failureText(e));
    }
    connect(part_.get(), &PartFile::writeFailed, this, [this](const QString &message) {
        recordFailure(std::make_exception_ptr(DownloadException(writeFailed + message)));
    });
    connect(part_.get(), &PartFile::drained, this, &DownloadJob::pumpAll);

    counters_ = done;
    durable_ = done;
    previousSum_ = 0;
    for (const qint64 c : counters_)
        previousSum_ += c;
    previousTick_.start();
    lastSave_.start();
    speed_ = 0;
    firstFailure_ = nullptr;

    tick_ = new QTimer(this);
    connect(tick_, &QTimer::timeout, this, &DownloadJob::onTick);
    tick_->start(DownloadTiming::tick);

    auto allDone = std::make_shared<Gate>();
    running_ = int(item_->segments.size());
    for (int i = 0; i < item_->segments.size(); ++i)
        runSegment(i, allDone);
    co_await wait(allDone);

    delete tick_;
    tick_ = nullptr;
    auto closing = part_->close();
    const QList<qint64> written = co_await std::move(closing);
    if (written.size() == durable_.size())
        durable_ = written;
    part_.reset();
    syncSegments();
    closeClients();
}

// A new plan and an empty part file for it, in the order that survives a
// kill at any point: the cleared plan is on disk before the part file is
// made again (the list never describes bytes of a part file about to be
// emptied, so a process killed in between finds nothing to continue), and
// the new plan after it.
QCoro::Task<> DownloadJob::planAnew(int connections)
{
    QPointer<DownloadJob> self(this);
    const QString partPath = item_->partPath();
    auto probing = probe();
    const Probe found = co_await std::move(probing);
    if (cancelled_)
        throw Cancelled();
    const QList<Segment> segments = plan(found.total, found.ranges, connections);
    item_->segments.clear();
    item_->downloaded = 0;
    item_->validator.reset();
    counters_.clear();
    durable_.clear();
    // A list that could not be written may still describe the old bytes:
    // the part file stays as it is and the run fails.
    if (manager_) {
        auto clearing = manager_->save();
        const QString notSaved = co_await std::move(clearing);
        if (!self)
            throw Cancelled();
        if (!notSaved.isEmpty())
            throw DownloadException(writeFailed + notSaved);
    }
    if (cancelled_)
        throw Cancelled();
    try {
        auto creating = PartFile::create(partPath, found.total);
        co_await std::move(creating);
    } catch (const std::exception &e) {
        throw DownloadException(noSpace + failureText(e));
    }
    if (afterPartCreated)
        afterPartCreated();
    item_->total = found.total;
    item_->resumable = found.ranges;
    item_->validator = found.validator;
    item_->segments = segments;
    item_->downloaded = 0;
    counters_.clear();
    durable_.clear();
    if (manager_) {
        auto saving = manager_->save();
        co_await std::move(saving);
    }
}

// The re-plan rule, after a transfer that failed: answers that no longer fit
// the plan (anything but a wrong range) leave bytes on disk that are not to
// be continued with another request, so the plan is dropped; when the
// server holds another file now, the run plans it anew, once.
bool DownloadJob::startsOver(std::exception_ptr failure, int replans)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AnswerMismatch &mismatch) {
        if (mismatch.kind == AnswerMismatch::Kind::WrongRange)
            return false;
        item_->segments.clear();
        item_->downloaded = 0;
        item_->validator.reset();
        const bool otherFile = mismatch.kind == AnswerMismatch::Kind::TotalChanged
            || mismatch.kind == AnswerMismatch::Kind::VersionChanged;
        return otherFile && replans == 0 && !cancelled_;
    } catch (...) {
        return false;
    }
}

QCoro::Task<> DownloadJob::run()
{
    QPointer<DownloadJob> self(this);
    const int connections = std::clamp(manager_ ? manager_->settings().connections : 4, 1, 16);
    if (!downloadnames::isDownloadUrl(item_->url))
        throw DownloadException(noConnection + QStringLiteral("not an http or https address"));
    // A damaged list entry without a full path never writes anywhere else.
    if (item_->filePath.isEmpty() || QDir::isRelativePath(item_->filePath))
        throw DownloadException(folderFailed + QStringLiteral("the download has no file path"));
    const QString partPath = item_->partPath();
    const QString folder = QFileInfo(partPath).absolutePath();
    if (!QDir().mkpath(folder))
        throw DownloadException(folderFailed + QStringLiteral("cannot create ") + QDir::toNativeSeparators(folder));

    // Killed after the finished file took its name and before the list
    // said "completed": the list already holds every byte as written, and
    // the file is there at its size without its part file.
    if (finishedOnDisk()) {
        item_->downloaded = item_->total;
        auto subtitle = fetchSubtitle();
        co_await std::move(subtitle);
        co_return;
    }

    for (int replans = 0;; ++replans) {
        if (needsPlan()) {
            auto planning = planAnew(connections);
            co_await std::move(planning);
        }
        if (cancelled_)
            throw Cancelled();

        stopping_ = false;
        auto transferring = transfer();
        co_await std::move(transferring);

        if (firstFailure_) {
            if (startsOver(firstFailure_, replans))
                continue;
            std::rethrow_exception(firstFailure_);
        }
        if (cancelled_)
            throw Cancelled();
        for (const Segment &s : item_->segments) {
            if (!s.complete())
                throw Cancelled();
        }
        break;
    }

    if (item_->total == 0)
        item_->total = item_->downloaded;
    // The finished counts are on disk before the file takes its name, so a
    // kill right after the rename finds the download done (finishedOnDisk).
    // A list that cannot be written only costs the bytes again after a kill.
    if (manager_) {
        auto saving = manager_->save();
        co_await std::move(saving);
        if (!self)
            co_return;
    }
    const QString finalPath = item_->filePath;
    QFuture<QString> renaming =
        offThread<QString>([partPath, finalPath] { return platform::replaceFile(partPath, finalPath); });
    const QString renameError = co_await renaming;
    if (!renameError.isEmpty())
        throw DownloadException(renameFailed + renameError);
    if (afterRename)
        afterRename();
    if (!self)
        co_return;
    auto subtitle = fetchSubtitle();
    co_await std::move(subtitle);
}

QString DownloadJob::subtitlePathFor(const QString &filePath, const QString &subtitleUrl)
{
    return downloadnames::subtitlePathFor(filePath, subtitleUrl);
}

QCoro::Task<> DownloadJob::fetchSubtitle()
{
    if (!item_->subtitleUrl || !downloadnames::isDownloadUrl(*item_->subtitleUrl))
        co_return;
    QPointer<DownloadJob> self(this);
    const QString url = *item_->subtitleUrl;
    QPointer<QNetworkAccessManager> c = createHttpClient(this);
    try {
        HttpExchange ex;
        ex.request = QNetworkRequest(QUrl(url));
        ex.request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
        ex.request.setRawHeader("Accept-Encoding", "identity");
        ex.request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        ex.timeout = DownloadTiming::subtitleTimeout;
        ex.wholeLimit = true;
        auto exchanging = exchange(c, ex);
        const HttpResponse response = co_await std::move(exchanging);
        if (self && response.status == 200) {
            const QString path = subtitlePathFor(item_->filePath, url);
            const QByteArray body = response.body;
            QFuture<QString> writing = offThread<QString>([path, body] { return writeWholeFile(path, body); });
            const QString error = co_await writing;
            if (!error.isEmpty())
                AppLog::write(QStringLiteral("subtitle not saved: ") + error);
            else if (self)
                item_->subtitlePath = path;
        }
    } catch (...) {
        // The subtitle is simply missing; the download still counts.
    }
    if (c) {
        c->clearConnectionCache();
        c->deleteLater();
    }
}

} // namespace velmora
