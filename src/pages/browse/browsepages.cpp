/*
 * Factory for page states: it passes the shared sessionLink to each new state and parents it to
 * the calling view's object, and it wraps the filter choice lists as variants for QML.
 */
#include "pages/browse/browsepages.h"

#include "core/base/tasks.h"
#include "core/json/optionitem.h"
#include "core/net/request.h"
#include "core/query/pagerequests.h"
#include "core/query/searchquery.h"
#include "core/query/watchhistory.h"
#include "ui/furniture.h"

namespace velmora {

QVariantList BrowsePages::subOrDubChoices()
{
    return toVariantList(velmora::subOrDubChoices());
}

QVariantList BrowsePages::sortChoices()
{
    return toVariantList(velmora::sortChoices());
}

QVariantList BrowsePages::imdbRateChoices()
{
    return toVariantList(velmora::imdbRateChoices());
}

BrowsePageState *BrowsePages::browse(QObject *owner, const QString &title, const QVariantMap &params,
                                     bool showFilters) const
{
    QueryItems items;
    // QVariantMap iterates in key order, so the parameters arrive sorted by key, not in the order
    // the view wrote them.
    for (auto it = params.begin(); it != params.end(); ++it)
        items.append({it.key(), it.value().toString()});
    auto *state = new BrowsePageState(title, items, showFilters, sessionLink, owner);
    // The terms only fill the bar's selects, so a page without the bar sends no request for them.
    if (showFilters)
        spawn(state->loadTerms());
    return state;
}

WatchlistState *BrowsePages::watchlist(QObject *owner) const
{
    return new WatchlistState(sessionLink, owner);
}

} // namespace velmora
