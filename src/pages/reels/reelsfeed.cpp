/*
 * Holds the clips of the feed as rows for QML, together with the text rules of a slide. Pages
 * arrive through append, and data derives the display values (chips, caption toggle, number texts)
 * from the stored Reel at each request. Likes are the one thing changed in place, through
 * setLikes, which tells the views just what changed.
 */
#include "pages/reels/reelsfeed.h"

#include "core/json/coercion.h"

#include <QVariantMap>

namespace velmora {

namespace reelrules {

bool captionHasToggle(const QString &caption)
{
    return caption.size() > captionLimit;
}

QString chipTitle(const QString &title)
{
    static const QString word = QStringLiteral("دانلود");
    if (!title.startsWith(word))
        return title;
    // Skips the white space after the word. With two spaces after the 6 letters end is 8, and the
    // title from index 8 is returned. With none, end stays 6 and the title is kept whole, as the
    // word may only begin a longer one.
    qsizetype end = word.size();
    while (end < title.size() && isEcmaSpace(title.at(end).unicode()))
        ++end;
    return end > word.size() ? title.mid(end) : title;
}

} // namespace reelrules

int ReelListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ReelListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    const Reel &r = at(index.row());
    switch (role) {
    case ReelIdRole: return r.id;
    case TitleRole: return r.title;
    case CaptionRole: return r.caption.value_or(QString());
    case HasCaptionRole: return r.caption.has_value();
    // False without a caption; 120 code units get no toggle, 121 do.
    case CaptionToggleRole: return r.caption && reelrules::captionHasToggle(*r.caption);
    case ThumbnailRole: return r.thumbnail.value_or(QString());
    case ChipsRole: {
        QVariantList chips;
        for (const Reel::PostLink &p : r.posts)
            chips.append(QVariantMap{{QStringLiteral("postId"), p.id},
                                     {QStringLiteral("title"), reelrules::chipTitle(p.title)},
                                     {QStringLiteral("fullTitle"), p.title}});
        return chips;
    }
    case LikesRole: return r.likes;
    case LikedRole: return r.liked;
    case LikesTextRole: return QString::number(r.likes);
    case CommentsCountTextRole: return QString::number(r.commentsCount);
    case CommentsOpenRole: return r.commentsOpen;
    default: return {};
    }
}

QHash<int, QByteArray> ReelListModel::roleNames() const
{
    return {{ReelIdRole, "reelId"},
            {TitleRole, "title"},
            {CaptionRole, "caption"},
            {HasCaptionRole, "hasCaption"},
            {CaptionToggleRole, "captionToggle"},
            {ThumbnailRole, "thumbnail"},
            {ChipsRole, "chips"},
            {LikesRole, "likes"},
            {LikedRole, "liked"},
            {LikesTextRole, "likesText"},
            {CommentsCountTextRole, "commentsCountText"},
            {CommentsOpenRole, "commentsOpen"}};
}

int ReelListModel::rowOf(qint64 id) const
{
    // Searches from the front, so the first row wins if an id occurs twice. Rows can change during
    // a request, so an id kept across an await is looked up again here.
    for (int i = 0; i < count(); ++i) {
        if (reels_[size_t(i)].id == id)
            return i;
    }
    return -1;
}

void ReelListModel::append(std::vector<Reel> reels)
{
    if (reels.empty())
        return;
    // Inclusive range, fixed before the vector grows: 3 rows and 3 new ones give 3 to 5.
    beginInsertRows({}, count(), count() + int(reels.size()) - 1);
    for (Reel &r : reels)
        reels_.push_back(std::move(r));
    endInsertRows();
}

void ReelListModel::clear()
{
    if (reels_.empty())
        return;
    beginRemoveRows({}, 0, count() - 1);
    reels_.clear();
    endRemoveRows();
}

void ReelListModel::setLikes(int row, qint64 likes, bool liked)
{
    if (row < 0 || row >= count())
        return;
    Reel &r = reels_[size_t(row)];
    // Equal values send no signal, so views are not updated for nothing.
    if (r.likes == likes && r.liked == liked)
        return;
    r.likes = likes;
    r.liked = liked;
    const QModelIndex at = index(row);
    // The likes text is computed from likes, so its role must be named too or the shown number
    // would stay old.
    emit dataChanged(at, at, {LikesRole, LikedRole, LikesTextRole});
}

} // namespace velmora
