#pragma once

#include "core/base/json.h"
#include "core/json/models.h"

#include <QAbstractListModel>
#include <QHash>
#include <QVariant>
#include <QVariantMap>

#include <vector>

namespace velmora {

// The posts of one answer (a shelf's or the hero's), shown through the roles
// of postroles. A new answer changes the rows both have and inserts or
// removes the rest, so views keep the delegates they have.
class PostArrayModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using QAbstractListModel::QAbstractListModel;

    // The post objects of a JSON list (other elements are left out).
    void setPosts(const Json &list);
    const std::vector<Post> &posts() const { return posts_; }
    int count() const { return int(posts_.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Every role of one post by its role name, for a view that shows one post.
    static QVariantMap rolesOf(const Post &post);

signals:
    void countChanged();

private:
    std::vector<Post> posts_;
};

} // namespace velmora
