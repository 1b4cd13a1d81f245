/*
 * Turns the manager's download list into rows for a QML view and reports each difference with
 * narrow row signals. Control enters through sync(), run on the manager's changed signal; it first
 * fits the rows to the list, then looks for changed values, then updates the counts. The rows
 * share the manager's item objects, which are altered in place, so a second list of snapshots,
 * kept index for index with the rows, is what reveals a change. data() reads the live items, not
 * the snapshots.
 */
#include "downloads/downloadlistmodel.h"

#include "downloads/downloadformat.h"
#include "downloads/downloadmanager.h"

#include "core/json/coercion.h"
#include "core/json/jsonvariant.h"

#include <QSet>

namespace velmora {

// StatusRole hands over the status as a bare number, so both enums must number their values alike.
// The two ends are compared here; the order of the values between them has to be kept by hand.
static_assert(int(DownloadListModel::Failed) == int(DownloadStatus::Failed)
              && int(DownloadListModel::Queued) == int(DownloadStatus::Queued));

DownloadListModel::DownloadListModel(DownloadManager *manager, QObject *parent)
    : QAbstractListModel(parent), manager_(manager)
{
    // The manager emits this for list changes and for progress ticks alike, so sync() has to find
    // out by itself what differs.
    connect(manager, &DownloadManager::changed, this, &DownloadListModel::sync);
}

int DownloadListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: Qt asks for the children of a row with a valid parent, and a row has none.
    return parent.isValid() ? 0 : int(rows_.size());
}

QHash<int, QByteArray> DownloadListModel::roleNames() const
{
    return {
        {IdRole, "downloadId"},       {TitleRole, "title"},
        {LabelRole, "label"},         {ThumbnailRole, "thumbnail"},
        {PostIdRole, "postId"},       {FileNameRole, "fileName"},
        {FilePathRole, "filePath"},   {SubtitlePathRole, "subtitlePath"},
        {TotalRole, "total"},         {DownloadedRole, "downloaded"},
        {ProgressRole, "progress"},   {SpeedRole, "speed"},
        {StatusRole, "status"},       {ErrorRole, "error"},
        {ExpiredRole, "expired"},     {CreatedAtRole, "createdAt"},
        {MetaRole, "meta"},           {StatusTextRole, "statusText"},
        {PercentRole, "percent"},     {FileNameTextRole, "fileNameText"},
        {MovieNameRole, "movieName"}, {ShortTitleRole, "shortTitle"},
        {PostTitleRole, "postTitle"},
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
    case PostIdRole: return toQmlPostId(it.postId);
    case FileNameRole: return it.fileName;
    case FilePathRole: return it.filePath;
    case SubtitlePathRole: return it.subtitlePath.value_or(QString());
    case TotalRole: return it.total;
    case DownloadedRole: return it.downloaded;
    case ProgressRole: return downloadProgress(it);
    case SpeedRole: return it.speed;
    case StatusRole: return int(it.status);
    case ErrorRole: return it.error.value_or(QString());
    // An item without an error compares unequal here, so it gives false.
    case ExpiredRole: return it.error == DownloadException::expired;
    case CreatedAtRole: return it.createdAt;
    case MetaRole: return jsonToVariant(it.meta);
    case StatusTextRole: return downloadStatusText(it);
    case PercentRole: return downloadPercent(it).value_or(-1);
    case FileNameTextRole: return ltrRun(it.fileName);
    case MovieNameRole: return str(field(field(it.meta, "names"), "movieName")).value_or(QString());
    case ShortTitleRole: return str(field(field(it.meta, "names"), "shortTitle")).value_or(QString());
    case PostTitleRole: return str(field(field(it.meta, "names"), "postTitle")).value_or(QString());
    default: return {};
    }
}

DownloadListModel::Shown DownloadListModel::shownOf(const DownloadItem &it)
{
    // Filled by position, so the order must follow the fields of Shown; downloaded, total and
    // speed share one type, and swapping them would still compile.
    return Shown{it.status, it.downloaded, it.total, it.speed, it.error, it.subtitlePath, it.filePath, it.fileName};
}

bool DownloadListModel::shows(const Shown &s, const DownloadItem &it)
{
    // A value that can change after an item is added must be in Shown and compared here, or views
    // are not told of its change.
    return s.status == it.status && s.downloaded == it.downloaded && s.total == it.total && s.speed == it.speed
        && s.error == it.error && s.subtitlePath == it.subtitlePath && s.filePath == it.filePath
        && s.fileName == it.fileName;
}

void DownloadListModel::sync()
{
    if (!manager_)
        return;
    const QList<std::shared_ptr<DownloadItem>> &items = manager_->items();
    const int before = int(rows_.size());

    // Items only come in and go, and the rest keep their order: removals,
    // then inserts, each as runs of rows, bring the rows in line in one pass.
    // The rows as a start of the list (a list being read, batch by batch)
    // take the rest as one insert at the end.
    bool prefix = rows_.size() <= items.size();
    for (qsizetype i = 0; prefix && i < rows_.size(); ++i)
        prefix = rows_[i] == items[i];
    // With equal sizes and the same items neither branch runs, so a plain progress tick goes
    // straight to comparing values.
    if (prefix && rows_.size() < items.size()) {
        const qsizetype from = rows_.size();
        // Both row numbers are inclusive: 1000 rows growing to 2000 items announce 1000 to 1999.
        beginInsertRows({}, int(from), int(items.size() - 1));
        for (qsizetype k = from; k < items.size(); ++k) {
            rows_.append(items[k]);
            shown_.append(shownOf(*items[k]));
        }
        endInsertRows();
    } else if (!prefix) {
        QSet<const DownloadItem *> listed;
        listed.reserve(items.size());
        for (const auto &it : items)
            listed.insert(it.get());
        // Runs are removed from the bottom up, so the indexes still to be visited stay valid. With
        // rows A B C D E and a list of A D, row 4 goes first, then rows 1 to 2.
        for (qsizetype i = rows_.size() - 1; i >= 0;) {
            if (listed.contains(rows_[i].get())) {
                --i;
                continue;
            }
            qsizetype first = i;
            while (first > 0 && !listed.contains(rows_[first - 1].get()))
                --first;
            beginRemoveRows({}, int(first), int(i));
            rows_.remove(first, i - first + 1);
            shown_.remove(first, i - first + 1);
            endRemoveRows();
            i = first - 1;
        }
        // Taken after the removals, so it holds just the surviving rows; an item missing from it
        // is new.
        QSet<const DownloadItem *> present;
        present.reserve(rows_.size());
        for (const auto &row : std::as_const(rows_))
            present.insert(row.get());
        bool inOrder = true;
        qsizetype r = 0;
        // r walks the rows and j the list. With rows A B and a list N A B, N has no row and is
        // inserted at 0, then r and j both stand at 1 and the rest match.
        for (qsizetype j = 0; j < items.size();) {
            if (r < rows_.size() && rows_[r] == items[j]) {
                ++r;
                ++j;
                continue;
            }
            // The item has a row, but not at this place: the order differs, and inserting it would
            // show it twice.
            if (present.contains(items[j].get())) {
                inOrder = false;
                break;
            }
            qsizetype last = j;
            while (last + 1 < items.size() && !present.contains(items[last + 1].get())
                   && !(r < rows_.size() && rows_[r] == items[last + 1]))
                ++last;
            const qsizetype n = last - j + 1;
            beginInsertRows({}, int(r), int(r + n - 1));
            for (qsizetype k = 0; k < n; ++k) {
                rows_.insert(r + k, items[j + k]);
                shown_.insert(r + k, shownOf(*items[j + k]));
            }
            endInsertRows();
            r += n;
            j = last + 1;
        }
        // A reset makes views rebuild their delegates, so it is the last resort; it replaces both
        // lists whole, whatever the passes above left.
        if (!inOrder || rows_.size() != items.size()) {
            // Not reached by the manager's own changes; kept as the safe way out.
            beginResetModel();
            rows_ = items;
            shown_.clear();
            for (const auto &it : items)
                shown_.append(shownOf(*it));
            endResetModel();
        }
    }

    // Only the rows whose shown values changed, as runs.
    int running = 0, stopped = 0, completed = 0;
    qsizetype runStart = -1;
    // The extra turn past the last row counts as unchanged and closes a run that reaches the end:
    // with rows 3 and 4 of 5 changed, the turn at 5 emits 3 to 4.
    for (qsizetype i = 0; i <= rows_.size(); ++i) {
        bool changed = false;
        if (i < rows_.size()) {
            const DownloadItem &it = *rows_[i];
            switch (it.status) {
            case DownloadStatus::Queued:
            case DownloadStatus::Downloading: ++running; break;
            case DownloadStatus::Paused:
            case DownloadStatus::Failed: ++stopped; break;
            case DownloadStatus::Completed: ++completed; break;
            }
            // Rows inserted above carry a fresh snapshot, so they normally compare equal and are
            // not announced a second time.
            if (!shows(shown_[i], it)) {
                shown_[i] = shownOf(it);
                changed = true;
            }
        }
        if (changed && runStart < 0)
            runStart = i;
        if (!changed && runStart >= 0) {
            // No roles are named, which tells views to read all of them again, including derived
            // ones such as the percentage and status text.
            emit dataChanged(index(int(runStart)), index(int(i - 1)));
            runStart = -1;
        }
    }

    // Compares net sizes: one item gone and one added in the same pass emits nothing here.
    if (int(rows_.size()) != before)
        emit countChanged();
    // Each count is stored just before its own signal, so a handler of this one can still read the
    // previous stopped and completed counts.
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
