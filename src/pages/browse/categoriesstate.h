#pragma once

#include "core/boot/seams.h"
#include "core/query/pagedlist.h"
#include "core/query/querybuilder.h"
#include "pages/browse/browse.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The categories of "categories-list" through the query cache ("categories",
// one day), as the tiles show them.
class CategoriesState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmora::QueryBuilder *query READ query CONSTANT)
    // One map per tile: title, subtitle, link.
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY tilesChanged)

public:
    explicit CategoriesState(QObject *parent = nullptr);
    CategoriesState(SessionLink *session, QObject *parent = nullptr);

    QueryBuilder *query() const { return query_; }
    QVariantList tiles() const;

    static constexpr std::chrono::seconds maxAge{86400};

signals:
    void tilesChanged();

private:
    QueryBuilder *query_ = nullptr;
};

} // namespace velmora
