#pragma once

#include "player/playertypes.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The real tracks of one kind (audio or subtitles, without the pseudo-tracks
// "auto" and "no"), in the player's order, for the player's menus.
class TrackListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The player controller makes its track lists")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Roles {
        TrackIdRole = Qt::UserRole + 1, // libmpv's track id (text)
        TitleRole, // the track's title, or empty
        LanguageRole, // the track's language, or empty
        LabelRole, // trackLabel of title, language and row
    };
    Q_ENUM(Roles)

    explicit TrackListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(tracks_.size()); }
    const QList<PlayerTrack> &tracks() const { return tracks_; }
    // The tracks of a list without its pseudo-tracks. A changed list (once
    // per file) removes the old rows and inserts the new ones.
    void setTracks(const QList<PlayerTrack> &tracks);

signals:
    void countChanged();

private:
    QList<PlayerTrack> tracks_;
};

} // namespace velmora
