#pragma once

#include "core/base/json.h"

#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace velmora {

// One comment of a clip; no field changes after reading, and no HTML
// entities are decoded.
struct ReelComment
{
    qint64 id = 0;
    QString author;
    std::optional<QString> avatar;
    QString content;
    std::optional<QString> date;
    qint64 likes = 0;
    bool liked = false;

    static ReelComment fromJson(const Json &object);
};

// The comments of the panel, in the order of the pages.
class ReelCommentModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the comments panel")

public:
    enum Role {
        CommentIdRole = Qt::UserRole + 1, // qint64
        AuthorRole, // text
        AvatarRole, // text, "" without one
        ContentRole, // text
        DateRole, // text as the server wrote it in Latin digits, "" without one
        LikedRole, // bool
        LikesTextRole, // Latin digits, "" for no likes
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(comments_.size()); }
    const ReelComment &at(int row) const { return comments_.at(size_t(row)); }
    void append(std::vector<ReelComment> comments);
    void clear();

private:
    std::vector<ReelComment> comments_;
};

} // namespace velmora
