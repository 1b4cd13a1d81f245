#pragma once

#include "core/base/postid.h"
#include "ui/listsservice.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace velmora {

// The add-to-list dialog: the user's own lists (fetched when the dialog
// starts and again after a list was made from it) and adding the title to
// one of them; added() is emitted when the service took it.
class AddToListState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double postId READ qmlPostId WRITE setQmlPostId NOTIFY postIdChanged)
    // The lists of the last finished fetch (maps of publicListToMap).
    Q_PROPERTY(QVariantList lists READ lists NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)

public:
    explicit AddToListState(QObject *parent = nullptr);

    PostId postId() const { return postId_; }
    void setPostId(PostId postId);
    double qmlPostId() const { return toQmlPostId(postId_); }
    void setQmlPostId(double postId) { setPostId(fromQmlPostId(postId)); }
    QVariantList lists() const;
    bool loading() const { return loading_; }

    // Fetches the user's lists (joining a fetch of "my-lists" that runs).
    Q_INVOKABLE void reload();
    QCoro::Task<> load();
    Q_INVOKABLE void add(qint64 listId);
    QCoro::Task<bool> addTo(qint64 listId);

signals:
    void postIdChanged();
    void changed();
    void added();

private:
    PostId postId_ = 0;
    std::vector<PublicList> lists_;
    bool loading_ = false;
    int sequence_ = 0;
};

} // namespace velmora
