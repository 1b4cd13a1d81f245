/*
 * Serves the stored list of played titles as a list model. A removal goes to the store first; the
 * rows are then brought to what the store returned, with model signals wherever rows go or come,
 * so attached views stay in step.
 */
#include "pages/home/continuewatchingstate.h"

#include <algorithm>

namespace velmora {

ContinueWatchingState::ContinueWatchingState(QObject *parent) : QAbstractListModel(parent)
{
    entries_ = WatchHistory::played();
}

void ContinueWatchingState::removePost(PostId postId)
{
    // What is left in the store becomes the row (the shelf goes with the last one).
    std::vector<PlayedEntry> rest = WatchHistory::removePlayed(postId);
    // The rows of the title go; should the store hold something else, the
    // row follows it.
    for (int row = count() - 1; row >= 0; --row) {
        // Going from the last row to the first keeps the rows still to be visited at their indexes
        // after an erase: with titles A, B, A and A removed, row 2 goes, then row 0, and B is
        // left.
        if (entries_[size_t(row)].postId != postId)
            continue;
        beginRemoveRows({}, row, row);
        entries_.erase(entries_.begin() + row);
        endRemoveRows();
    }
    // Only the ids and their order are compared, so an entry that differs in progress alone does
    // not cause the rows to be rebuilt.
    if (!std::equal(entries_.begin(), entries_.end(), rest.begin(), rest.end(),
                    [](const PlayedEntry &a, const PlayedEntry &b) { return a.postId == b.postId; })) {
        // An empty list would give the range 0 to -1, which is not a valid range for
        // beginRemoveRows(); the check on rest below serves the insertion likewise.
        if (count() > 0) {
            beginRemoveRows({}, 0, count() - 1);
            entries_.clear();
            endRemoveRows();
        }
        if (!rest.empty()) {
            beginInsertRows({}, 0, int(rest.size()) - 1);
            entries_ = std::move(rest);
            endInsertRows();
        }
    } else {
        entries_ = std::move(rest);
    }
    emit countChanged();
}

int ContinueWatchingState::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : count();
}

QVariant ContinueWatchingState::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const PlayedEntry &e = entries_[size_t(index.row())];
    switch (role) {
    case PostIdRole: return toQmlPostId(e.postId);
    case PostTitleRole: return e.postTitle;
    case ThumbnailRole: return e.thumbnail.value_or(QString());
    case EpisodeLabelRole: return e.episodeLabel.value_or(QString());
    case ProgressRole: return e.progress();
    case LocationRole: return QStringLiteral("/title/") + QString::number(e.postId) + QStringLiteral("?resume=1");
    default: return {};
    }
}

QHash<int, QByteArray> ContinueWatchingState::roleNames() const
{
    return {{PostIdRole, "postId"},       {PostTitleRole, "postTitle"},
            {ThumbnailRole, "thumbnail"}, {EpisodeLabelRole, "episodeLabel"},
            {ProgressRole, "progress"},   {LocationRole, "location"}};
}

} // namespace velmora
