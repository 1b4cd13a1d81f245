#pragma once

#include "downloads/downloaditem.h"

#include "core/links/mediaactions.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace velmora {

class DownloadJob;
class DownloadListModel;

// The queue of file downloads: the list in "downloads.json" with the user's
// download settings, the names of new files, up to `maxActive` transfers at
// a time (newest first), and the status, byte counts and plan of every item,
// so downloads survive pauses, failures, expired links and restarts.
// Everything runs on the UI thread.
class DownloadManager : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(velmora::DownloadListModel *items READ model CONSTANT)
    Q_PROPERTY(int activeCount READ activeCount NOTIFY activeCountChanged)
    Q_PROPERTY(velmora::DownloadSettings settings READ settings NOTIFY settingsChanged)

public:
    // No default argument (Qt 6.4: a QML singleton with a default
    // constructor is made with it, instead of asking create()).
    explicit DownloadManager(QObject *parent);
    ~DownloadManager() override;

    // The one manager of the process, made on first use; QML's singleton.
    static DownloadManager *instance();
    static DownloadManager *create(QQmlEngine *, QJSEngine *);

    // Loads the list from "downloads.json" in the support folder, queues the
    // items that were running, and starts jobs. A file read whole that is
    // not a JSON object is logged and moved aside under a name of its own
    // ("downloads.json.bad", then ".bad.2" and on); one that exists but
    // cannot be opened or read (attempts repeated) stays in place, the list
    // starts empty and is not written this session. The file is read and
    // decoded off the UI thread, and the items join the list (and its model)
    // in batches, one per turn of the event loop; operations that need the
    // whole list (add, the settings, saving) wait for it, while pausing,
    // resuming and removing act on the items already there.
    QCoro::Task<> init(QString supportFolder, QString defaultFolder);
    // Adds a new item, or queues a paused or failed one of the same id with
    // the new URL; saves, then starts jobs. Throws ArgumentError "invalid
    // url" unless the URL is http or https.
    QCoro::Task<> add(AddDownload request);
    Q_INVOKABLE void pause(const QString &id);
    Q_INVOKABLE void resume(const QString &id);
    // Removes the item and, after a moment, its part file; with deleteFiles
    // also its finished file and subtitle.
    QCoro::Task<> remove(QString id, bool deleteFiles);
    // Replaces the link(s) of an item without notifying; the plan and the
    // part file stay. A URL that is not http or https is ignored.
    void setUrl(const QString &id, const QString &url, const std::optional<QString> &subtitleUrl = std::nullopt);
    QCoro::Task<> setSettings(DownloadSettings settings);
    std::shared_ptr<DownloadItem> item(const QString &id) const;
    int activeCount() const;
    // Each answers whether the file manager took the request.
    QCoro::Task<bool> showInFolder(QString id);
    QCoro::Task<bool> openFolder();
    // Stops every job, writes their progress and the list, clears the
    // taskbar progress. Running items stay "downloading" in the file.
    QCoro::Task<> shutdown();
    // Writes the list now, after any write already under way; nothing when
    // it is as the last successful write left it. Answers why the list as it
    // is now is not on disk (the write's error), empty when it is.
    QCoro::Task<QString> save();
    // Whether the list has been read (init done).
    bool isLoaded() const { return started_; }
    // Whether init is reading the list (its items still coming in).
    bool isLoading() const { return loading_; }

    const DownloadSettings &settings() const { return settings_; }
    const QList<std::shared_ptr<DownloadItem>> &items() const { return items_; }
    DownloadListModel *model() const { return model_; }
    QString storePath() const { return store_; }
    bool hasJob(const QString &id) const { return jobs_.contains(id); }
    int jobCount() const { return int(jobs_.size()); }
    bool isClosing() const { return closing_; }

    // For QML: the same operations, started without waiting.
    Q_INVOKABLE void removeItem(const QString &id, bool deleteFiles);
    Q_INVOKABLE void reveal(const QString &id);
    Q_INVOKABLE void openDownloadFolder();
    Q_INVOKABLE void changeSettings(const QString &folder, int maxActive, int connections, bool notify);

    // Called when a download fails with "expired", at most once until the
    // item completes; the root view sets it.
    using ExpiredHook = std::function<QCoro::Task<>(std::shared_ptr<DownloadItem>)>;
    ExpiredHook onExpired;
    // Opens a folder in the file manager; tests replace it.
    std::function<bool(const QString &folder)> folderOpener;

    // Called by the running jobs on every progress tick.
    void onProgress();

signals:
    // The list, an item's status or counts, or the settings changed.
    void changed();
    void activeCountChanged();
    void settingsChanged();
    void jobEnded(const QString &id);
    // A write of "downloads.json" ended (written, failed, or not needed).
    void listWritten();
    // init has read the list.
    void loadedList();
    // init started or ended reading the list.
    void loadingChanged();

private:
    void notifyChanged();
    void saveSoon();
    void schedule();
    void startQueued();
    void finish(DownloadJob *job, std::exception_ptr failure);
    void maybeRefresh(const std::shared_ptr<DownloadItem> &item);
    void updateTaskbar();
    // Whether a download may not take the path: its file or part file is
    // there, under a name that looks the same (`lookalikes`, lookalikeKey of
    // the folder's names), or another item has it.
    bool taken(const QString &path, const QSet<QString> &lookalikes) const;
    QCoro::Task<> writeOnce();
    // Waits while init reads the list; false when it was never started.
    QCoro::Task<bool> whenLoaded();
    QCoro::Task<> runJob(DownloadJob *job);

    QString store_;
    DownloadSettings settings_;
    bool started_ = false;
    bool loading_ = false;
    quint64 loads_ = 0; // inits started; a newer one supersedes a read under way
    QList<std::shared_ptr<DownloadItem>> items_;
    QHash<QString, DownloadJob *> jobs_;
    QTimer *saveTimer_ = nullptr;
    QSet<QString> refreshed_;
    bool closing_ = false;
    // schedule() is starting jobs; a job that ends at once asks again
    // through `scheduleAgain_` instead of starting the next one inside it.
    bool scheduling_ = false;
    bool scheduleAgain_ = false;
    // A change told while scheduling, told once when it ends: each telling
    // walks the whole list (the model's sync).
    bool changedWhileScheduling_ = false;
    int lastProgress_ = -2; // -1 is "absent"; -2 was never sent
    int lastActive_ = -1;
    bool writing_ = false;
    quint64 writesStarted_ = 0;
    quint64 writesFinished_ = 0;
    // What the last successful write held: the items in order and the settings.
    bool lastWriteOk_ = false;
    // The list on disk could not be read at start: it is not written.
    bool held_ = false;
    QString lastWriteError_; // the last write's error, empty when it wrote (or had nothing to write)
    QList<const DownloadItem *> writtenOrder_;
    QByteArray writtenSettings_;
    DownloadListModel *model_ = nullptr;
};

} // namespace velmora
