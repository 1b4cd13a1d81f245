/*
 * Keeps a list of posts as a Qt list model and replaces it in place. setPosts builds the new posts
 * aside, overwrites the rows both lists share, then inserts or removes the tail, announcing each
 * step to the views. Reading goes through postRoleData, both for rows and for rolesOf.
 */
#include "pages/home/postarraymodel.h"

#include "core/query/postlist.h"

#include <algorithm>

namespace velmora {

void PostArrayModel::setPosts(const Json &list)
{
    const JsonRef shared = makeRef(list);
    std::vector<Post> posts;
    if (shared->is_array())
        for (const Json &item : *shared)
            if (item.is_object())
                posts.push_back(Post(subRef(shared, &item)));
    const int before = count();
    const int after = int(posts.size());
    const int common = std::min(before, after);
    for (int i = 0; i < common; ++i)
        posts_[size_t(i)] = std::move(posts[size_t(i)]);
    if (common > 0)
        emit dataChanged(index(0), index(common - 1));
    // With 3 old and 5 new posts, rows 0 to 2 were overwritten above and rows 3 to 4 are inserted
    // here; with 5 old and 3 new, rows 3 to 4 are removed.
    if (after > before) {
        beginInsertRows({}, before, after - 1);
        for (int i = before; i < after; ++i)
            posts_.push_back(std::move(posts[size_t(i)]));
        endInsertRows();
    } else if (after < before) {
        beginRemoveRows({}, after, before - 1);
        posts_.resize(size_t(after));
        endRemoveRows();
    }
    if (after != before)
        emit countChanged();
}

int PostArrayModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : count();
}

QVariant PostArrayModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    return postRoleData(posts_[size_t(index.row())], role);
}

QHash<int, QByteArray> PostArrayModel::roleNames() const
{
    return postRoleNames();
}

QVariantMap PostArrayModel::rolesOf(const Post &post)
{
    QVariantMap out;
    const auto names = postRoleNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        out.insert(QString::fromLatin1(it.value()), postRoleData(post, it.key()));
    return out;
}

} // namespace velmora
