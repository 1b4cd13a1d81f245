/*
 * Shows the raw JSON items of a paged list as typed roles. For each value a view asks for,
 * PostList::data checks the index, wraps the item in a temporary Post and lets postRoleData pick
 * the field, so no Post objects are stored and a changed item is read afresh next time.
 * postRoleNames gives the same roles the names that delegates use.
 */
#include "core/query/postlist.h"

#include "core/query/pagerequests.h"

namespace velmora {

namespace {

QString orEmpty(const std::optional<QString> &text)
{
    return text.value_or(QString());
}

// A post over an item of the list, without a copy: the list outlives the
// wrapper, which is used only within the call.
Post borrow(const Json &item)
{
    // The empty shared_ptr owns nothing, so the Post must not be kept: a change to the list can
    // move or remove the item under it.
    return Post(JsonRef(std::shared_ptr<const Json>(), &item));
}

} // namespace

QVariant postRoleData(const Post &post, int role)
{
    using namespace postroles;
    switch (role) {
    case PostIdRole: return toQmlPostId(post.id());
    case PostTitleRole: return post.postTitle();
    case ShortTitleRole: return orEmpty(post.shortTitle());
    case MovieNameRole: return orEmpty(post.movieName());
    case ThumbnailRole: return orEmpty(post.thumbnail());
    case ImdbScoreRole: return orEmpty(post.imdbScore());
    // Reads the same field as ImdbScoreRole but gives a flag, so the rule for a missing score
    // stays in hasScore.
    case HasScoreRole: return hasScore(post.imdbScore());
    case YearRole: return orEmpty(post.year());
    case GenreRole: return orEmpty(post.genre());
    case UpdateRole: return orEmpty(post.update());
    case PlotRole: return orEmpty(post.plot());
    case QualityInfoRole: return orEmpty(post.qualityInfo());
    case DubInfoRole: return orEmpty(post.dubInfo());
    case DubbedRole: return post.dubbed();
    case SubtitleRole: return post.subtitle();
    case InWatchlistRole: return post.inWatchlist();
    default: return {};
    }
}

QHash<int, QByteArray> postRoleNames()
{
    using namespace postroles;
    // A new role needs an entry here as well as a case in postRoleData; with just one of them,
    // delegates cannot read it.
    return {
        {PostIdRole, "postId"},           {PostTitleRole, "postTitle"}, {ShortTitleRole, "shortTitle"},
        {MovieNameRole, "movieName"},     {ThumbnailRole, "thumbnail"}, {ImdbScoreRole, "imdbScore"},
        {HasScoreRole, "hasScore"},       {YearRole, "year"},           {GenreRole, "genre"},
        {UpdateRole, "update"},           {PlotRole, "plot"},           {QualityInfoRole, "qualityInfo"},
        {DubInfoRole, "dubInfo"},         {DubbedRole, "dubbed"},       {SubtitleRole, "subtitle"},
        {InWatchlistRole, "inWatchlist"},
    };
}

QVariant PostList::data(const QModelIndex &index, int role) const
{
    // Rejects an index that is invalid, out of range or of another model before it is used to
    // reach into items().
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return postRoleData(borrow(items()[size_t(index.row())]), role);
}

QHash<int, QByteArray> PostList::roleNames() const
{
    return postRoleNames();
}

} // namespace velmora
