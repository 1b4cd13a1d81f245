#pragma once

#include "core/boot/seams.h"
#include "core/query/querybuilder.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The collections shelf: up to ten collections of the "collections" route;
// shown only with a non-empty answer.
class CollectionsShelfState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    // Maps of collectionId, name, count and thumbnail.
    Q_PROPERTY(QVariantList collections READ collections NOTIFY changed)

public:
    explicit CollectionsShelfState(QObject *parent = nullptr);

    // Starts the query with the session's route (the process-wide one when none is set).
    Q_INVOKABLE void start(SessionLink *session = nullptr);
    bool shown() const { return !collections_.isEmpty(); }
    QVariantList collections() const { return collections_; }
    static QString keyOf(const QString &address);

signals:
    void changed();

private:
    QVariantList collections_;
    QueryBuilder *query_ = nullptr;
};

} // namespace velmora
