/*
 * Serves a player's track list to views as a flat list model, one row per track that isn't a
 * pseudo-track. Each new list is filtered and compared with the stored one, and only a real
 * difference reaches the views, as a removal of all rows followed by an insertion.
 */
#include "player/tracklistmodel.h"

namespace velmora {

TrackListModel::TrackListModel(QObject *parent) : QAbstractListModel(parent) { }

int TrackListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant TrackListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PlayerTrack &t = tracks_.at(index.row());
    switch (role) {
    case TrackIdRole: return t.id;
    case TitleRole: return t.title.value_or(QString());
    case LanguageRole: return t.language.value_or(QString());
    case LabelRole:
    case Qt::DisplayRole: return trackLabel(t.title, t.language, index.row());
    default: return {};
    }
}

QHash<int, QByteArray> TrackListModel::roleNames() const
{
    return {{TrackIdRole, "trackId"}, {TitleRole, "title"}, {LanguageRole, "language"}, {LabelRole, "label"}};
}

void TrackListModel::setTracks(const QList<PlayerTrack> &tracks)
{
    QList<PlayerTrack> real;
    for (const PlayerTrack &t : tracks) {
        if (!t.isPseudo())
            real.append(t);
    }
    // Compared after filtering, so a list that differs only in its pseudo-tracks leaves the rows
    // alone.
    if (real == tracks_)
        return;
    const int before = count();
    // An empty model skips the removal, since its last row would be -1, which beginRemoveRows
    // doesn't accept.
    if (before > 0) {
        beginRemoveRows({}, 0, before - 1);
        tracks_.clear();
        endRemoveRows();
    }
    if (!real.isEmpty()) {
        beginInsertRows({}, 0, int(real.size()) - 1);
        tracks_ = real;
        endInsertRows();
    }
    if (before != count())
        emit countChanged();
}

} // namespace velmora
