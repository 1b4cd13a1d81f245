#pragma once

#include "core/base/postid.h"
#include "core/query/querybuilder.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace velmora {

// The public lists that hold a title ("related-lists"), through the query
// cache under "related-lists:" and the id (60 s). Nothing is asked while the
// service has no such route; `lists` is empty while loading, after a failure
// and when no list holds the title.
class RelatedListsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double postId READ qmlPostId WRITE setQmlPostId NOTIFY postIdChanged)
    Q_PROPERTY(QVariantList lists READ lists NOTIFY changed)
    Q_PROPERTY(bool hasRoute READ hasRoute NOTIFY changed)

public:
    explicit RelatedListsState(QObject *parent = nullptr);

    PostId postId() const { return postId_; }
    void setPostId(PostId postId);
    double qmlPostId() const { return toQmlPostId(postId_); }
    void setQmlPostId(double postId) { setPostId(fromQmlPostId(postId)); }
    QVariantList lists() const;
    bool hasRoute() const { return hasRoute_; }
    QueryBuilder *query() const { return query_.get(); }

    static QString cacheKey(PostId postId);

signals:
    void postIdChanged();
    void changed();

private:
    PostId postId_ = 0;
    bool hasRoute_ = false;
    std::unique_ptr<QueryBuilder> query_;
};

} // namespace velmora
