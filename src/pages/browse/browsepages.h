#pragma once

#include "core/boot/seams.h"
#include "core/query/pagedlist.h"
#include "core/query/querybuilder.h"
#include "pages/browse/browse.h"
#include "pages/browse/browsepagestate.h"
#include "pages/browse/watchliststate.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// Makes the states of the browse group's pages for their views, each owned by
// the view that asks (destroyed with it, its requests dropped with it).
class BrowsePages : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The choices of the filter bar's segmented control and fixed selects.
    Q_PROPERTY(QVariantList subOrDubChoices READ subOrDubChoices CONSTANT)
    Q_PROPERTY(QVariantList sortChoices READ sortChoices CONSTANT)
    Q_PROPERTY(QVariantList imdbRateChoices READ imdbRateChoices CONSTANT)

public:
    using QObject::QObject;

    static QVariantList subOrDubChoices();
    static QVariantList sortChoices();
    static QVariantList imdbRateChoices();

    // A browse page over the route's parameters (a map of texts).
    Q_INVOKABLE velmora::BrowsePageState *browse(QObject *owner, const QString &title, const QVariantMap &params,
                                                 bool showFilters) const;
    Q_INVOKABLE velmora::WatchlistState *watchlist(QObject *owner) const;
};

} // namespace velmora
