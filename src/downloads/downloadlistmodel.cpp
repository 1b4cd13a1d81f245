#include "downloads/downloadlistmodel.h"

#include "downloads/downloadformat.h"
#include "downloads/downloadmanager.h"

#include "core/json/jsonvariant.h"

namespace velmora {

static_assert(int(DownloadListModel::Failed) == int(DownloadStatus::Failed)
              && int(DownloadListModel::Queued) == int(DownloadStatus::Queued));

DownloadListModel::DownloadListModel(DownloadManager *manager, QObject *parent)
    : QAbstractListModel(parent), manager_(manager)
{
    connect(manager, &DownloadManager::changed, this, &DownloadListModel::sync);
}

int DownloadListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QHash<int, QByteArray> DownloadListModel::roleNames() const
{
    return {
        {IdRole, "downloadId"},     {TitleRole, "title"},
        {LabelRole, "label"},       {ThumbnailRole, "thumbnail"},
        {PostIdRole, "postId"},     {FileNameRole, "fileName"},
        {FilePathRole, "filePath"}, {SubtitlePathRole, "subtitlePath"},
        {TotalRole, "total"},       {DownloadedRole, "downloaded"},
        {ProgressRole, "progress"}, {SpeedRole, "speed"},
        {StatusRole, "status"},     {ErrorRole, "error"},
        {ExpiredRole, "expired"},   {CreatedAtRole, "createdAt"},
        {MetaRole, "meta"},         {StatusTextRole, "statusText"},
        {PercentRole, "percent"},
    };
}

QVariant DownloadListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const DownloadItem &it = *rows_[index.row()];
    switch (role) {
    case IdRole: return it.id;
    case TitleRole: return it.title;
    case LabelRole: return it.label.value_or(QString());
    case ThumbnailRole: return it.thumbnail.value_or(QString());
    case PostIdRole: return it.postId;
    case FileNameRole: return it.fileName;
    case FilePathRole: return it.filePath;
    case SubtitlePathRole: return it.subtitlePath.value_or(QString());
    case TotalRole: return it.total;
    case DownloadedRole: return it.downloaded;
    case ProgressRole: return downloadProgress(it);
    case SpeedRole: return it.speed;
    case StatusRole: return int(it.status);
    case ErrorRole: return it.error.value_or(QString());
    case ExpiredRole: return it.error == DownloadException::expired;
    case CreatedAtRole: return it.createdAt;
    case MetaRole: return jsonToVariant(it.meta);
    case StatusTextRole: return downloadStatusText(it);
    case PercentRole: return downloadPercent(it).value_or(-1);
    default: return {};
    }
}

void DownloadListModel::sync()
{
    if (!manager_)
        return;
    const QList<std::shared_ptr<DownloadItem>> &items = manager_->items();
    const int before = int(rows_.size());

    // Rows keep their order in the manager's list: items only come in and
    // go, so removals and then inserts bring the rows in line.
    for (qsizetype i = rows_.size() - 1; i >= 0; --i) {
        if (!items.contains(rows_[i])) {
            beginRemoveRows({}, int(i), int(i));
            rows_.removeAt(i);
            endRemoveRows();
        }
    }
    bool inOrder = true;
    for (qsizetype j = 0; j < items.size(); ++j) {
        if (j < rows_.size() && rows_[j] == items[j])
            continue;
        if (rows_.contains(items[j])) {
            inOrder = false;
            break;
        }
        beginInsertRows({}, int(j), int(j));
        rows_.insert(j, items[j]);
        endInsertRows();
    }
    if (!inOrder || rows_.size() != items.size()) {
        beginResetModel();
        rows_ = items;
        endResetModel();
    } else if (!rows_.isEmpty()) {
        emit dataChanged(index(0), index(int(rows_.size()) - 1));
    }

    int running = 0, stopped = 0, completed = 0;
    for (const auto &it : rows_) {
        switch (it->status) {
        case DownloadStatus::Queued:
        case DownloadStatus::Downloading: ++running; break;
        case DownloadStatus::Paused:
        case DownloadStatus::Failed: ++stopped; break;
        case DownloadStatus::Completed: ++completed; break;
        }
    }
    if (int(rows_.size()) != before)
        emit countChanged();
    if (running != running_) {
        running_ = running;
        emit runningCountChanged();
    }
    if (stopped != stopped_) {
        stopped_ = stopped;
        emit stoppedCountChanged();
    }
    if (completed != completed_) {
        completed_ = completed;
        emit completedCountChanged();
    }
}

} // namespace velmora
