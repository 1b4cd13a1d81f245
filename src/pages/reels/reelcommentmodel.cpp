/*
 * Reads the comments of a clip from JSON and serves them to QML as a flat list. Each object
 * becomes a ReelComment whose fields take a default where no value could be read. Pages are
 * appended behind the rows already there, and clear empties the list so that it can be filled
 * anew. Both wrap the change to the vector in the begin and end calls that attached views rely on.
 */
#include "pages/reels/reelcommentmodel.h"

#include "core/base/tasks.h"
#include "core/boot/seams.h"
#include "core/json/coercion.h"
#include "core/links/linkgrouping.h"
#include "core/net/request.h"
#include "ui/pageaction.h"
#include "ui/toastcontroller.h"

namespace velmora {

ReelComment ReelComment::fromJson(const Json &object)
{
    ReelComment c;
    c.id = integer(field(object, "id")).value_or(0);
    c.author = str(field(object, "author")).value_or(QString());
    c.avatar = velmora::text(field(object, "avatar"));
    c.content = str(field(object, "content")).value_or(QString());
    c.date = velmora::text(field(object, "date"));
    c.likes = integer(field(object, "likes")).value_or(0);
    c.liked = boolean(field(object, "liked"));
    return c;
}

int ReelCommentModel::rowCount(const QModelIndex &parent) const
{
    // Comments have no children, so a valid parent gets 0.
    return parent.isValid() ? 0 : count();
}

QVariant ReelCommentModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    const ReelComment &c = at(index.row());
    switch (role) {
    case CommentIdRole: return c.id;
    case AuthorRole: return c.author;
    case AvatarRole: return c.avatar.value_or(QString());
    case ContentRole: return c.content;
    // Shown in the client's own digits, as the like count beside it.
    case DateRole: return latinDigits(c.date.value_or(QString()));
    case LikedRole: return c.liked;
    case LikesTextRole: return c.likes > 0 ? QString::number(c.likes) : QString();
    default: return {};
    }
}

QHash<int, QByteArray> ReelCommentModel::roleNames() const
{
    return {{CommentIdRole, "commentId"}, {AuthorRole, "author"}, {AvatarRole, "avatar"},      {ContentRole, "content"},
            {DateRole, "date"},           {LikedRole, "liked"},   {LikesTextRole, "likesText"}};
}

void ReelCommentModel::append(std::vector<ReelComment> comments)
{
    if (comments.empty())
        return;
    // The last row is inclusive: 20 rows and 5 new ones announce 20 to 24. An empty page would
    // announce an end before its start, hence the return above.
    beginInsertRows({}, count(), count() + int(comments.size()) - 1);
    for (ReelComment &c : comments)
        comments_.push_back(std::move(c));
    endInsertRows();
}

void ReelCommentModel::clear()
{
    if (comments_.empty())
        return;
    beginRemoveRows({}, 0, count() - 1);
    comments_.clear();
    endRemoveRows();
}

} // namespace velmora
