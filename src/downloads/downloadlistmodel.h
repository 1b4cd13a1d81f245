#pragma once

#include "downloads/downloaditem.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QStringList>

#include <QtQml/qqmlregistration.h>
#include <memory>

namespace velmora {

class DownloadManager;

// The manager's items for the downloads page, newest first. It follows the
// manager with row inserts and removals (and data changes for the rest), so
// a view keeps one delegate per download.
class DownloadListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the download manager's list")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int runningCount READ runningCount NOTIFY runningCountChanged)
    Q_PROPERTY(int stoppedCount READ stoppedCount NOTIFY stoppedCountChanged)
    Q_PROPERTY(int completedCount READ completedCount NOTIFY completedCountChanged)

public:
    // The item's status, as QML reads it (same values as DownloadStatus).
    enum Status { Queued, Downloading, Paused, Completed, Failed };
    Q_ENUM(Status)

    enum Role {
        IdRole = Qt::UserRole + 1, // text: the download's id
        TitleRole, // text: the title shown in the list
        LabelRole, // text: the episode label, empty when none
        ThumbnailRole, // text: the poster URL, empty when none
        PostIdRole, // real: the title's post id (toQmlPostId)
        FileNameRole, // text: the file's name with its extension
        FilePathRole, // text: the finished file's path
        SubtitlePathRole, // text: the saved subtitle's path, empty when none
        TotalRole, // integer: the size in bytes, 0 while unknown
        DownloadedRole, // integer: bytes written so far
        ProgressRole, // real 0..1: downloaded / total, 0 while the size is unknown
        SpeedRole, // integer: smoothed bytes per second while running, else 0
        StatusRole, // Status
        ErrorRole, // text: the last failed run's message, empty when none
        ExpiredRole, // boolean: the message is "expired" (the link needs a refresh)
        CreatedAtRole, // integer: seconds since the epoch when it was added
        MetaRole, // map: the request's meta data ("locator", "positionKey")
        StatusTextRole, // text: the row's status line (downloadStatusText)
        PercentRole, // integer: the whole percentage shown, -1 when none (downloadPercent)
        FileNameTextRole, // text: the file name as one left-to-right run (ltrRun)
        MovieNameRole, // text: the title's Persian name kept with the request, empty when none
        ShortTitleRole, // text: its Latin short title, empty when none
        PostTitleRole, // text: its post title, empty when none
    };
    Q_ENUM(Role)

    explicit DownloadListModel(DownloadManager *manager, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(rows_.size()); }
    // Queued or downloading (what "stop all" acts on).
    int runningCount() const { return running_; }
    // Paused or failed (what "resume all" acts on).
    int stoppedCount() const { return stopped_; }
    int completedCount() const { return completed_; }

    // Brings the rows in line with the manager's list: rows inserted and
    // removed as items come and go, and data changes only for the rows
    // whose shown values changed.
    void sync();

signals:
    void countChanged();
    void runningCountChanged();
    void stoppedCountChanged();
    void completedCountChanged();

private:
    // What a row last showed of the values that change after an item is added.
    struct Shown
    {
        DownloadStatus status;
        qint64 downloaded;
        qint64 total;
        qint64 speed;
        std::optional<QString> error;
        std::optional<QString> subtitlePath;
        QString filePath;
        QString fileName;
        friend bool operator==(const Shown &, const Shown &) = default;
    };
    static Shown shownOf(const DownloadItem &item);
    // Whether the row still shows the item's values (compared in place: a
    // progress tick walks every row).
    static bool shows(const Shown &shown, const DownloadItem &item);

    QPointer<DownloadManager> manager_;
    QList<std::shared_ptr<DownloadItem>> rows_;
    QList<Shown> shown_; // one per row
    int running_ = 0;
    int stopped_ = 0;
    int completed_ = 0;
};

} // namespace velmora
