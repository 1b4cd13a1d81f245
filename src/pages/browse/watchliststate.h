#pragma once

#include "core/boot/seams.h"
#include "core/query/pagedlist.h"
#include "pages/browse/browse.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace velmora {

// The watch list's state: its post list and the removal of a title.
class WatchlistState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the watch-list page")
    Q_PROPERTY(velmora::PagedList *list READ list CONSTANT)

public:
    explicit WatchlistState(SessionLink *session, QObject *parent = nullptr);
    PagedList *list() const { return list_.get(); }

    // Takes the title off the watch list and out of the grid; a failure only
    // toasts. A second press while the first is on its way is ignored.
    Q_INVOKABLE void remove(double postId);
    QCoro::Task<> removePost(PostId postId);

private:
    QPointer<SessionLink> session_;
    std::unique_ptr<PagedList> list_;
    QSet<PostId> pending_;
};

} // namespace velmora
