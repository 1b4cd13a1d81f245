#pragma once

#include "core/json/models.h"
#include "core/query/pagedlist.h"

#include <QHash>
#include <QVariant>

namespace velmora {

// The model roles of a list of posts: one per field a poster, row or
// shelf shows, each read through Post and the lenient readers, so a delegate
// never reads a raw key. Texts that are absent read as the empty text, flags
// as false. In QML a delegate declares the roles it uses as required
// properties of these names.
namespace postroles {
Q_NAMESPACE

enum Role {
    PostIdRole = Qt::UserRole + 1, // "postId": Post.id as a real (toQmlPostId), 0 when missing
    PostTitleRole, // "postTitle": the post's own title (the poster's tooltip)
    ShortTitleRole, // "shortTitle"
    MovieNameRole, // "movieName"
    ThumbnailRole, // "thumbnail": the poster's URL
    ImdbScoreRole, // "imdbScore": the score as the server wrote it
    HasScoreRole, // "hasScore": whether the score is worth a pill (hasScore)
    YearRole, // "year": the year text as sent ("2019-2023")
    GenreRole, // "genre"
    UpdateRole, // "update": the latest-episode line
    PlotRole, // "plot"
    QualityInfoRole, // "qualityInfo"
    DubInfoRole, // "dubInfo"
    DubbedRole, // "dubbed"
    SubtitleRole, // "subtitle"
    InWatchlistRole, // "inWatchlist"
};
Q_ENUM_NS(Role)

} // namespace postroles

// The value of one role of a post (an invalid QVariant for another role).
QVariant postRoleData(const Post &post, int role);
// The role names above, for roleNames().
QHash<int, QByteArray> postRoleNames();

// A paged list of posts (postsPager): the items are the posts' raw objects,
// shown through the roles of postroles.
class PostList : public PagedList
{
    Q_OBJECT

public:
    using PagedList::PagedList;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

} // namespace velmora
