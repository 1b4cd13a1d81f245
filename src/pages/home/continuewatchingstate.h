#pragma once

#include "core/base/postid.h"
#include "core/query/watchhistory.h"

#include <QAbstractListModel>
#include <QHash>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace velmora {

// The continue-watching row: the stored played list, read once, and removal.
class ContinueWatchingState : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        PostIdRole = Qt::UserRole + 1, // real: the title's id (toQmlPostId)
        PostTitleRole, // text
        ThumbnailRole, // text, empty when none
        EpisodeLabelRole, // text, empty when none
        ProgressRole, // real in 0..1
        LocationRole, // text: "/title/" and the id with "?resume=1"
    };
    Q_ENUM(Role)

    explicit ContinueWatchingState(QObject *parent = nullptr);

    int count() const { return int(entries_.size()); }
    // Forgets the title's entries in the store and in the row.
    Q_INVOKABLE void remove(double postId) { removePost(fromQmlPostId(postId)); }
    void removePost(PostId postId);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    std::vector<PlayedEntry> entries_;
};

} // namespace velmora
