#include "downloads/downloadmanager.h"

#include "downloads/downloadjob.h"
#include "downloads/downloadlistmodel.h"

#include "core/base/applog.h"
#include "core/base/errors.h"
#include "core/base/tasks.h"
#include "core/json/jsonscan.h"
#include "core/store/storage.h"
#include "core/system/native.h"
#include "platform/launcher.h"
#include "platform/platform.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QJSEngine>
#include <QPromise>
#include <QThreadPool>
#include <QUtf8StringView>

namespace velmora {

namespace {

const QString storeName = QStringLiteral("downloads.json");

void deleteQuietly(const QString &path)
{
    if (!path.isEmpty())
        QFile::remove(path);
}

bool isCancelled(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const Cancelled &) {
        return true;
    } catch (...) {
        return false;
    }
}

QString failureMessage(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const DownloadException &e) {
        return e.message();
    } catch (...) {
        return describe(failure);
    }
}

} // namespace

DownloadManager::DownloadManager(QObject *parent)
    : QObject(parent),
      folderOpener([](const QString &folder) { return platform::launcher().showInFileManager(folder); })
{
    model_ = new DownloadListModel(this, this);
}

DownloadManager::~DownloadManager()
{
    for (DownloadJob *job : std::as_const(jobs_))
        job->cancel();
}

DownloadManager *DownloadManager::instance()
{
    static QPointer<DownloadManager> manager;
    if (!manager)
        manager = new DownloadManager(QCoreApplication::instance());
    return manager;
}

DownloadManager *DownloadManager::create(QQmlEngine *, QJSEngine *)
{
    DownloadManager *manager = instance();
    QJSEngine::setObjectOwnership(manager, QJSEngine::CppOwnership);
    return manager;
}

// ---------------------------------------------------------------------------

namespace {

// What a read of "downloads.json" hands over, made off the UI thread: first
// the head (the settings, and why the file could not be read, empty when it
// could), then the items in batches, the last piece marked.
struct LoadPiece
{
    bool head = false;
    bool last = false;
    DownloadSettings settings;
    QString problem;
    // Where the unreadable file was moved to; held: it is still in place and
    // the list is not written this session.
    QString aside;
    bool held = false;
    QList<std::shared_ptr<DownloadItem>> items;
};

// Items made before the UI thread takes them: each batch costs the UI thread
// one insert of rows, so a long list shows its first rows at once and never
// holds the window for long.
constexpr qsizetype loadBatch = 1000;

using jsonscan::eachMember;
using jsonscan::parseSpan;
using jsonscan::skipSpace;
using jsonscan::skipValue;

// Reads the list: the whole file is checked first (a file that is not
// entirely readable is kept aside and gives an empty list, as before any
// item is handed over), then each item is decoded on its own from its place
// in the text, so no tree of the whole file is ever held.
void readList(QPromise<LoadPiece> &promise, const QString &supportFolder, const QString &path,
              const QString &defaultFolder)
{
    QDir().mkpath(supportFolder);
    LoadPiece head;
    head.head = true;
    QByteArray bytes;
    qsizetype itemsAt = -1;
    qsizetype settingsAt = -1;
    const StoredFileRead read = readStoredFile(path);
    if (read.result != StoredFileRead::Result::Missing) {
        QString problem;
        if (read.result == StoredFileRead::Result::Failed) {
            // Not read: the file may be good, so it stays and is not written.
            problem = read.error;
            head.held = true;
        } else {
            bytes = read.bytes;
            // As parseJsonLenient reads it: malformed UTF-8 replaced, too
            // deep a nesting refused.
            if (!QUtf8StringView(bytes).isValidUtf8())
                bytes = QString::fromUtf8(bytes).toUtf8();
            if (nestsTooDeep(bytes) || !Json::accept(bytes.constBegin(), bytes.constEnd()))
                problem = QStringLiteral("not JSON");
            else if (bytes.isEmpty() || bytes[skipSpace(bytes, 0)] != '{')
                problem = QStringLiteral("not a JSON object");
        }
        if (head.held) {
            bytes.clear();
        } else if (!problem.isEmpty()) {
            // Read whole and no list: moved aside under a name of its own,
            // so the next save does not destroy it.
            head.aside = setAsideUnreadable(path);
            head.held = head.aside.isEmpty();
            bytes.clear();
        } else {
            // The top level's keys; the last of a repeated key counts, as
            // when the whole file is parsed.
            const qsizetype top = skipSpace(bytes, 0);
            qsizetype at = skipSpace(bytes, top + 1);
            while (at < bytes.size() && bytes[at] != '}') {
                const qsizetype keyEnd = skipValue(bytes, at);
                const Json key = parseSpan(bytes, at, keyEnd);
                at = skipSpace(bytes, skipSpace(bytes, keyEnd) + 1);
                if (key == "items")
                    itemsAt = at;
                else if (key == "settings")
                    settingsAt = at;
                at = skipSpace(bytes, skipValue(bytes, at));
                if (at < bytes.size() && bytes[at] == ',')
                    at = skipSpace(bytes, at + 1);
            }
        }
        head.problem = problem;
    }
    const Json stored = settingsAt < 0 ? Json::object() : parseSpan(bytes, settingsAt, skipValue(bytes, settingsAt));
    head.settings = DownloadSettings::fromJson(stored.is_object() ? stored : Json::object(), defaultFolder);
    promise.addResult(std::move(head));

    LoadPiece batch;
    const auto handOver = [&](bool last) {
        batch.last = last;
        promise.addResult(std::move(batch));
        batch = LoadPiece();
        batch.items.reserve(loadBatch);
    };
    eachMember(bytes, itemsAt, [&](qsizetype from, qsizetype to) {
        if (bytes[from] != '{')
            return;
        auto item = std::make_shared<DownloadItem>(DownloadItem::fromJson(parseSpan(bytes, from, to)));
        // A run that the last shutdown interrupted.
        if (item->status == DownloadStatus::Downloading)
            item->status = DownloadStatus::Queued;
        // Encoded here once, so that saving the list later encodes only
        // the items that changed.
        item->storedJson();
        batch.items.append(std::move(item));
        if (batch.items.size() >= loadBatch)
            handOver(false);
    });
    handOver(true);
}

} // namespace

QCoro::Task<> DownloadManager::init(QString supportFolder, QString defaultFolder)
{
    QPointer<DownloadManager> self(this);
    const quint64 generation = ++loads_;
    store_ = QDir(supportFolder).filePath(storeName);
    loading_ = true;
    started_ = false;
    emit loadingChanged();
    if (!items_.isEmpty()) {
        items_.clear();
        notifyChanged();
    }
    // The list is read and decoded off the UI thread; the UI thread takes
    // the items a batch a turn of the event loop, so the window draws
    // meanwhile and the page shows the first rows as soon as they are there.
    // Nothing is saved until the whole list is in (save() waits for it).
    auto promise = std::make_shared<QPromise<LoadPiece>>();
    QFuture<LoadPiece> reading = promise->future();
    promise->start();
    const QString path = store_;
    QThreadPool::globalInstance()->start([promise, supportFolder, path, defaultFolder] {
        readList(*promise, supportFolder, path, defaultFolder);
        promise->finish();
    });
    QFutureWatcher<LoadPiece> watcher;
    watcher.setFuture(reading);
    int taken = 0;
    for (;;) {
        if (reading.resultCount() <= taken) {
            co_await nextEmission(&watcher, &QFutureWatcherBase::resultsReadyAt);
            if (!self || generation != loads_)
                co_return;
            continue;
        }
        LoadPiece piece = reading.resultAt(taken++);
        if (piece.head) {
            if (!piece.aside.isEmpty())
                AppLog::write(QStringLiteral("downloads.json unreadable: %1, kept as %2")
                                  .arg(piece.problem, QFileInfo(piece.aside).fileName()));
            else if (!piece.problem.isEmpty())
                AppLog::write(QStringLiteral("downloads.json unreadable: %1; kept as it is, not written this session")
                                  .arg(piece.problem));
            held_ = piece.held;
            settings_ = piece.settings;
        } else if (!piece.items.isEmpty()) {
            items_.append(piece.items);
            notifyChanged();
        }
        if (piece.last)
            break;
        // A turn of the event loop between batches: a frame can come.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!self || generation != loads_)
            co_return;
    }
    // The first save after a load writes, whatever it finds.
    lastWriteOk_ = false;
    writtenOrder_.clear();
    loading_ = false;
    started_ = true;
    emit loadingChanged();
    emit loadedList();
    emit settingsChanged();
    notifyChanged();
    schedule();
}

QCoro::Task<bool> DownloadManager::whenLoaded()
{
    QPointer<DownloadManager> self(this);
    while (self && loading_)
        co_await nextEmission(this, &DownloadManager::loadedList);
    co_return self &&started_;
}

bool DownloadManager::taken(const QString &path, const QSet<QString> &lookalikes) const
{
    if (QFileInfo::exists(path) || QFileInfo::exists(path + QStringLiteral(".part")))
        return true;
    const QString name = QFileInfo(path).fileName();
    if (lookalikes.contains(downloadnames::lookalikeKey(name))
        || lookalikes.contains(downloadnames::lookalikeKey(name + QStringLiteral(".part"))))
        return true;
    for (const auto &item : items_) {
        if (downloadnames::samePath(item->filePath, path))
            return true;
    }
    return false;
}

QCoro::Task<> DownloadManager::add(AddDownload request)
{
    if (!downloadnames::isDownloadUrl(request.url))
        throw ArgumentError(QStringLiteral("invalid url"));
    auto loading = whenLoaded();
    if (!co_await std::move(loading))
        throw StateError(QStringLiteral("download manager not started"));
    if (const auto existing = item(request.id)) {
        if (existing->status == DownloadStatus::Paused || existing->status == DownloadStatus::Failed) {
            existing->url = request.url;
            existing->status = DownloadStatus::Queued;
            existing->error.reset();
        }
    } else {
        const QString ext = extensionOf(request.url);
        // The whole path stays within what the system takes, the folder's
        // length included.
        const std::optional<QString> fitted =
            downloadnames::fitToFolder(sanitizeFileName(request.fileName), settings_.folder);
        if (!fitted) {
            const QString why =
                QStringLiteral("cannot make a file name in %1: the folder's path is too long").arg(settings_.folder);
            AppLog::write(why);
            throw AppError(why);
        }
        const QString base = *fitted;
        const QDir folder(settings_.folder);
        // The names already in the folder as they look: a name that differs
        // from one of them only in the form of its characters is taken.
        QSet<QString> lookalikes;
        const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        for (const QString &entry : folder.entryList(all, QDir::NoSort))
            lookalikes.insert(downloadnames::lookalikeKey(entry));
        QString path = folder.filePath(base + u'.' + ext);
        for (int n = 2; taken(path, lookalikes); ++n)
            path = folder.filePath(QStringLiteral("%1 (%2).%3").arg(base).arg(n).arg(ext));
        // Said here, rather than as a failed write of the unfinished file
        // later, which reads like a full disk.
        const QString unfinished = QFileInfo(path).fileName() + QStringLiteral(".part");
        if (!downloadnames::nameFits(unfinished)) {
            const QString why = QStringLiteral("cannot make a file name in %1: \"%2\" is too long for the file system "
                                               "or has characters its encoding cannot hold")
                                    .arg(settings_.folder, unfinished);
            AppLog::write(why);
            throw AppError(why);
        }
        auto item = std::make_shared<DownloadItem>();
        item->id = request.id;
        item->url = request.url;
        if (request.subtitleUrl && downloadnames::isDownloadUrl(*request.subtitleUrl))
            item->subtitleUrl = request.subtitleUrl;
        item->fileName = QFileInfo(path).fileName();
        item->filePath = path;
        item->title = request.title;
        item->label = request.label;
        item->thumbnail = request.thumbnail;
        item->postId = request.postId;
        item->meta = request.meta.is_object() ? request.meta : Json::object();
        item->createdAt = QDateTime::currentSecsSinceEpoch();
        item->status = DownloadStatus::Queued;
        items_.prepend(std::move(item));
    }
    notifyChanged();
    auto saving = save();
    co_await std::move(saving);
    schedule();
}

void DownloadManager::pause(const QString &id)
{
    if (DownloadJob *job = jobs_.value(id))
        job->cancel();
    if (const auto it = item(id)) {
        if (it->status == DownloadStatus::Downloading || it->status == DownloadStatus::Queued)
            it->status = DownloadStatus::Paused;
    }
    notifyChanged();
    saveSoon();
}

void DownloadManager::resume(const QString &id)
{
    if (const auto it = item(id)) {
        if (it->status == DownloadStatus::Paused || it->status == DownloadStatus::Failed) {
            it->status = DownloadStatus::Queued;
            it->error.reset();
        }
    }
    notifyChanged();
    saveSoon();
    schedule();
}

void DownloadManager::setUrl(const QString &id, const QString &url, const std::optional<QString> &subtitleUrl)
{
    const auto it = item(id);
    if (!it || !downloadnames::isDownloadUrl(url))
        return;
    it->url = url;
    if (subtitleUrl && downloadnames::isDownloadUrl(*subtitleUrl))
        it->subtitleUrl = subtitleUrl;
    saveSoon();
}

QCoro::Task<> DownloadManager::setSettings(DownloadSettings settings)
{
    // Settings read from the list must not overwrite a choice made meanwhile.
    QPointer<DownloadManager> self(this);
    if (loading_) {
        auto loading = whenLoaded();
        co_await std::move(loading);
        if (!self)
            co_return;
    }
    // A blank folder keeps the current one, as a blank stored folder gives the default.
    if (settings.folder.trimmed().isEmpty())
        settings.folder = settings_.folder;
    settings_ = settings.clamped();
    emit settingsChanged();
    notifyChanged();
    auto saving = save();
    co_await std::move(saving);
    schedule();
}

QCoro::Task<> DownloadManager::remove(QString id, bool deleteFiles)
{
    QPointer<DownloadJob> job = jobs_.value(id);
    if (job)
        job->cancel();
    const auto it = item(id);
    if (!it)
        co_return;
    QPointer<DownloadManager> self(this);
    items_.removeOne(it);
    notifyChanged();
    auto saving = save();
    co_await std::move(saving);
    if (!self)
        co_return;
    updateTaskbar();
    schedule();

    QTimer delay;
    delay.setSingleShot(true);
    delay.start(DownloadTiming::removeDelay);
    co_await delay;
    // The part file goes only once the stopped job has let go of it.
    while (self && job && jobs_.value(id) == job.data())
        co_await nextEmission(this, &DownloadManager::jobEnded);
    QStringList paths{it->partPath()};
    if (deleteFiles) {
        paths << it->filePath;
        if (it->subtitlePath)
            paths << *it->subtitlePath;
    }
    QFuture<bool> deleting = offThread<bool>([paths] {
        for (const QString &path : paths)
            deleteQuietly(path);
        return true;
    });
    co_await deleting;
}

std::shared_ptr<DownloadItem> DownloadManager::item(const QString &id) const
{
    for (const auto &it : items_) {
        if (it->id == id)
            return it;
    }
    return nullptr;
}

int DownloadManager::activeCount() const
{
    int count = 0;
    for (const auto &it : items_) {
        if (it->status == DownloadStatus::Queued || it->status == DownloadStatus::Downloading)
            ++count;
    }
    return count;
}

QCoro::Task<bool> DownloadManager::showInFolder(QString id)
{
    const auto it = item(id);
    if (!it)
        co_return false;
    const QString path = QFileInfo(it->filePath).isFile() ? it->filePath : it->partPath();
    auto revealing = Native::reveal(QDir::toNativeSeparators(path));
    co_return co_await std::move(revealing);
}

QCoro::Task<bool> DownloadManager::openFolder()
{
    QDir().mkpath(settings_.folder);
    if (folderOpener && !folderOpener(settings_.folder)) {
        AppLog::write(QStringLiteral("download folder not opened: ") + settings_.folder);
        co_return false;
    }
    co_return true;
}

QCoro::Task<> DownloadManager::shutdown()
{
    closing_ = true;
    QList<QPointer<DownloadJob>> running;
    for (DownloadJob *job : std::as_const(jobs_)) {
        job->setCancelled();
        job->stopAll();
        running.append(job);
    }
    // What each part file holds is made durable before it is recorded.
    for (const QPointer<DownloadJob> &job : running) {
        if (!job)
            continue;
        auto syncing = job->checkpoint();
        co_await std::move(syncing);
        if (job)
            job->syncSegments();
    }
    auto saving = save();
    co_await std::move(saving);
    lastProgress_ = -1;
    auto clearing = Native::setTaskbarProgress(std::nullopt);
    co_await std::move(clearing);
}

// ---------------------------------------------------------------------------

void DownloadManager::removeItem(const QString &id, bool deleteFiles)
{
    spawn(remove(id, deleteFiles));
}

void DownloadManager::reveal(const QString &id)
{
    spawn(showInFolder(id));
}

void DownloadManager::openDownloadFolder()
{
    spawn(openFolder());
}

void DownloadManager::changeSettings(const QString &folder, int maxActive, int connections, bool notify)
{
    DownloadSettings s;
    s.folder = folder;
    s.maxActive = maxActive;
    s.connections = connections;
    s.notify = notify;
    spawn(setSettings(s));
}

// ---------------------------------------------------------------------------

void DownloadManager::notifyChanged()
{
    if (scheduling_) {
        changedWhileScheduling_ = true;
        return;
    }
    const int active = activeCount();
    MediaActions::setActiveDownloads(active);
    if (active != lastActive_) {
        lastActive_ = active;
        emit activeCountChanged();
    }
    emit changed();
}

void DownloadManager::onProgress()
{
    emit changed();
    updateTaskbar();
}

void DownloadManager::saveSoon()
{
    if (!saveTimer_) {
        saveTimer_ = new QTimer(this);
        saveTimer_->setSingleShot(true);
        connect(saveTimer_, &QTimer::timeout, this, [this] { spawn(save()); });
    }
    saveTimer_->start(DownloadTiming::saveDelay);
}

QCoro::Task<QString> DownloadManager::save()
{
    if (saveTimer_)
        saveTimer_->stop();
    QPointer<DownloadManager> self(this);
    const QString gone = QStringLiteral("the download list was closed");
    // Never a list written over the one still being read.
    if (loading_) {
        auto loading = whenLoaded();
        co_await std::move(loading);
        if (!self)
            co_return gone;
    }
    // Done once a write that starts from now on has ended; writes never overlap.
    const quint64 needed = writesStarted_ + 1;
    while (self && writesFinished_ < needed) {
        if (!writing_) {
            auto writing = writeOnce();
            co_await std::move(writing);
        } else {
            co_await nextEmission(this, &DownloadManager::listWritten);
        }
    }
    if (!self)
        co_return gone;
    // Writes never overlap and each takes the whole list as it is when it
    // starts: the last one to end holds at least what was asked for.
    co_return lastWriteError_;
}

QCoro::Task<> DownloadManager::writeOnce()
{
    QPointer<DownloadManager> self(this);
    writing_ = true;
    ++writesStarted_;
    // Each item keeps its encoded form; only the items that changed are
    // encoded again, and a list that is as last written is not written.
    const QByteArray settingsJson = dumpJson(settings_.toJson());
    bool changed = !lastWriteOk_ || settingsJson != writtenSettings_ || items_.size() != writtenOrder_.size();
    QList<QByteArray> parts;
    parts.reserve(items_.size());
    QList<const DownloadItem *> order;
    order.reserve(items_.size());
    for (qsizetype i = 0; i < items_.size(); ++i) {
        const DownloadItem *it = items_[i].get();
        bool remade = false;
        parts.append(it->storedJson(&remade));
        order.append(it);
        changed = changed || remade || writtenOrder_[i] != it;
    }
    QString error;
    if (changed && held_) {
        // The list on disk could not be read at start: never written over.
        error = QStringLiteral("downloads.json was not readable at start; not written this session");
        lastWriteOk_ = false;
        // A job waiting on this save must not take the plan as written.
        lastWriteError_ = error;
    } else if (changed) {
        const QString path = store_;
        QFuture<QString> job = offThread<QString>([path, parts, settingsJson]() -> QString {
            if (path.isEmpty())
                return QStringLiteral("not started");
            qsizetype size = settingsJson.size() + 32;
            for (const QByteArray &part : parts)
                size += part.size() + 1;
            QByteArray bytes;
            bytes.reserve(size);
            bytes += "{\"items\":[";
            for (qsizetype i = 0; i < parts.size(); ++i) {
                if (i > 0)
                    bytes += ',';
                bytes += parts[i];
            }
            bytes += "],\"settings\":";
            bytes += settingsJson;
            bytes += '}';
            return tryWriteFileAtomically(path, bytes);
        });
        error = co_await job;
        if (!self)
            co_return;
        if (!error.isEmpty())
            AppLog::write(QStringLiteral("downloads save failed: ") + error);
        // After a failure the next save writes the whole list again.
        lastWriteOk_ = error.isEmpty();
        lastWriteError_ = error;
        if (lastWriteOk_) {
            writtenOrder_ = std::move(order);
            writtenSettings_ = settingsJson;
        }
    }
    writing_ = false;
    ++writesFinished_;
    emit listWritten();
}

void DownloadManager::schedule()
{
    // A job that fails before its first wait (no address, no path) ends,
    // and schedules, inside the start of it: run in place, each such item
    // would start the next one a level deeper, and a long list of them
    // would overflow the stack.
    if (scheduling_) {
        scheduleAgain_ = true;
        return;
    }
    scheduling_ = true;
    do {
        scheduleAgain_ = false;
        startQueued();
    } while (scheduleAgain_);
    scheduling_ = false;
    if (std::exchange(changedWhileScheduling_, false))
        notifyChanged();
}

void DownloadManager::startQueued()
{
    if (closing_ || !started_)
        return;
    int free = settings_.maxActive - int(jobs_.size());
    if (free < 1)
        return;
    QList<std::shared_ptr<DownloadItem>> starting;
    for (const auto &it : items_) {
        if (free == 0)
            break;
        if (it->status == DownloadStatus::Queued && !jobs_.contains(it->id)) {
            starting.append(it);
            --free;
        }
    }
    for (const auto &it : starting) {
        // Not a child: a job is deleted only once its run has ended, even
        // when the manager goes first.
        auto *job = new DownloadJob(this, it, nullptr);
        jobs_.insert(it->id, job);
        it->status = DownloadStatus::Downloading;
        it->error.reset();
        notifyChanged();
        spawn(runJob(job));
    }
}

QCoro::Task<> DownloadManager::runJob(DownloadJob *job)
{
    QPointer<DownloadManager> self(this);
    QPointer<DownloadJob> guard(job);
    std::exception_ptr failure;
    try {
        auto running = job->run();
        co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && guard)
        finish(job, failure);
    else if (guard)
        job->deleteLater();
}

void DownloadManager::finish(DownloadJob *job, std::exception_ptr failure)
{
    const std::shared_ptr<DownloadItem> it = job->item();
    if (jobs_.value(it->id) == job)
        jobs_.remove(it->id);
    const bool cancelled = job->cancelled();
    job->deleteLater();
    if (closing_) {
        emit jobEnded(it->id);
        return;
    }
    const bool listed = items_.contains(it);
    if (!failure) {
        it->status = DownloadStatus::Completed;
        it->downloaded = std::max(it->total, it->downloaded);
        it->error.reset();
        it->speed = 0;
        refreshed_.remove(it->id);
        if (settings_.notify && listed)
            spawn(Native::notify(it->label ? it->title + QStringLiteral(" · ") + *it->label : it->title));
    } else if (isCancelled(failure) || cancelled) {
        if (it->status == DownloadStatus::Downloading)
            it->status = DownloadStatus::Paused;
        it->speed = 0;
    } else {
        it->status = DownloadStatus::Failed;
        it->error = failureMessage(failure);
        it->speed = 0;
        AppLog::write(QStringLiteral("download ") + it->id + QStringLiteral(" failed: ") + describe(failure));
        maybeRefresh(it);
    }
    notifyChanged();
    if (listed)
        saveSoon();
    updateTaskbar();
    schedule();
    emit jobEnded(it->id);
}

void DownloadManager::maybeRefresh(const std::shared_ptr<DownloadItem> &it)
{
    if (it->error != DownloadException::expired || !onExpired || refreshed_.contains(it->id))
        return;
    refreshed_.insert(it->id);
    spawn(onExpired(it));
}

void DownloadManager::updateTaskbar()
{
    qint64 total = 0;
    qint64 done = 0;
    for (const auto &it : items_) {
        if (it->status == DownloadStatus::Downloading && it->total > 0) {
            total += it->total;
            done += std::min(it->downloaded, it->total);
        }
    }
    const int value = total < 1 ? -1 : int(done * 100 / total);
    if (value == lastProgress_)
        return;
    lastProgress_ = value;
    spawn(Native::setTaskbarProgress(value < 0 ? std::nullopt : std::optional<int>(value)));
}

} // namespace velmora
