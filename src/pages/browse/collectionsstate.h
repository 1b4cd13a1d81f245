#pragma once

#include "core/boot/seams.h"
#include "core/query/pagedlist.h"
#include "core/query/querybuilder.h"
#include "pages/browse/browse.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The collections page's paged list of collections (30 a page). As a model
// the list has one role per field a card shows, the keys of card():
// "collectionId", "name", "count" and "thumbnail".
class CollectionsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmora::PagedList *list READ list CONSTANT)

public:
    explicit CollectionsState(QObject *parent = nullptr);
    CollectionsState(SessionLink *session, QObject *parent = nullptr);

    PagedList *list() const { return list_; }
    // The card of item i: collectionId, name, count, thumbnail.
    Q_INVOKABLE QVariantMap card(int index) const;
    // A scroll that ends near the bottom: asks for the next page, and asks
    // again for a later page that failed (a failed first page waits for its
    // retry button).
    Q_INVOKABLE void scrolledNearEnd();

private:
    PagedList *list_ = nullptr;
};

} // namespace velmora
