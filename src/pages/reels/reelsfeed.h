#pragma once

#include "pages/reels/reelsapi.h"

#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace velmora {

// The rules of one clip's slide that do not need a window.
namespace reelrules {
// Captions longer than this (UTF-16 code units) get the "بیشتر" toggle.
inline constexpr int captionLimit = 120;
bool captionHasToggle(const QString &caption);
// A linked title on its chip: a leading "دانلود" and the white space after
// it dropped, once, only at the very start.
QString chipTitle(const QString &title);
} // namespace reelrules

// The clips of the feed for the pager, one row per clip, in the order of the
// pages. Only a clip's likes and liked flag change after it is added.
class ReelListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the reels feed")

public:
    enum Role {
        ReelIdRole = Qt::UserRole + 1, // qint64
        TitleRole, // text
        CaptionRole, // text, "" without one
        HasCaptionRole, // bool
        CaptionToggleRole, // bool: longer than reelrules::captionLimit
        ThumbnailRole, // text, "" without one
        ChipsRole, // list of {postId, title (as the chip shows it), fullTitle}
        LikesRole, // qint64
        LikedRole, // bool
        LikesTextRole, // Latin digits
        CommentsCountTextRole, // Latin digits
        CommentsOpenRole, // bool
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(reels_.size()); }
    const Reel &at(int row) const { return reels_.at(size_t(row)); }
    // The row of the clip with the id, -1 when none.
    int rowOf(qint64 id) const;

    void append(std::vector<Reel> reels);
    void clear();
    void setLikes(int row, qint64 likes, bool liked);

private:
    std::vector<Reel> reels_;
};

} // namespace velmora
