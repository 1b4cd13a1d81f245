/*
 * Ties the box's text, the current route's search text and the recent-searches panel together.
 * Router changes arrive through watchRouter() and end in syncRoute(), which may refill the box.
 * Typing, focus, history and dismissal all end in updatePanel(), which signals only when the
 * panel's answer flips. The ways to start a search meet in search(), which records the text, gives
 * the focus away and then navigates.
 */
#include "shell/searchfieldstate.h"

#include "core/json/coercion.h"
#include "core/query/watchhistory.h"
#include "ui/advancedsearchstate.h"
#include "ui/approuter.h"
#include "ui/location.h"
#include "ui/routerscope.h"

namespace velmora {

SearchFieldState::SearchFieldState(QObject *parent) : QObject(parent)
{
    connect(RouterScope::instance(), &RouterScope::routerChanged, this, &SearchFieldState::watchRouter);
    // The signal reports only later changes, so a router that is already in place has to be picked
    // up here.
    watchRouter();
}

void SearchFieldState::watchRouter()
{
    if (router_)
        disconnect(router_, nullptr, this, nullptr);
    router_ = RouterScope::instance()->router();
    if (router_)
        connect(router_, &AppRouter::changed, this, &SearchFieldState::syncRoute);
    // Runs without a router too: current() is then empty, and a box that mirrored a search is
    // cleared.
    syncRoute();
}

std::optional<SearchQuery> SearchFieldState::current() const
{
    if (!router_)
        return std::nullopt;
    const QUrl location = router_->current();
    if (location.path() != QLatin1String("/search"))
        return std::nullopt;
    return SearchQuery::fromParams(locationParams(location));
}

void SearchFieldState::syncRoute()
{
    const std::optional<SearchQuery> query = current();
    const QString routeText = query ? query->s : QString();
    // Compares with the route's last text, not with the box. Going from "dune" to "dune" with
    // another filter leaves the box alone; leaving "/search" turns "dune" into "" and clears an
    // unfocused box.
    if (routeText != lastRouteText_) {
        lastRouteText_ = routeText;
        // While the user types, a route change never overwrites the box.
        if (!focused_)
            setText(routeText);
    }
    // Sent even when the text is the same, because filterCount() may have changed with the
    // location.
    emit routeChanged();
}

int SearchFieldState::filterCount() const
{
    const std::optional<SearchQuery> query = current();
    return query ? query->activeFilterCount() : 0;
}

void SearchFieldState::setText(const QString &text)
{
    if (text == text_)
        return;
    text_ = text;
    emit textChanged();
    updatePanel();
}

void SearchFieldState::setFocused(bool focused)
{
    if (focused == focused_)
        return;
    focused_ = focused;
    if (focused) {
        setHistory(SearchHistory::items());
        dismissed_ = false;
    }
    emit focusedChanged();
    // Still needed after setHistory(), which returns early for an unchanged list and otherwise
    // judges the panel by the old dismissed_ value.
    updatePanel();
}

void SearchFieldState::setHistory(const QStringList &history)
{
    if (history == history_)
        return;
    history_ = history;
    emit historyChanged();
    updatePanel();
}

bool SearchFieldState::panelWanted() const
{
    // Trimming makes a box that holds only blanks count as empty.
    return focused_ && !dismissed_ && ecmaTrim(text_).isEmpty() && !history_.isEmpty();
}

void SearchFieldState::updatePanel()
{
    const bool wanted = panelWanted();
    if (wanted == panelWanted_)
        return;
    panelWanted_ = wanted;
    emit panelWantedChanged();
}

void SearchFieldState::search(const SearchQuery &query)
{
    if (!query.hasQuery())
        return;
    const QString text = ecmaTrim(query.s);
    // A query with blank text, such as one made of filters alone, adds nothing to the history.
    if (!text.isEmpty())
        setHistory(SearchHistory::add(text));
    // The focus goes first, so that the box shows the text of the search
    // page it arrives on.
    emit releaseFocus();
    RouterScope::instance()->go(query.toLocation());
}

void SearchFieldState::submit()
{
    // Comes before the query is checked, so Enter gives the focus away even when search() then
    // drops the query.
    emit releaseFocus();
    SearchQuery query;
    query.s = text_;
    search(query);
}

void SearchFieldState::searchText(const QString &text)
{
    SearchQuery query;
    query.s = text;
    search(query);
}

void SearchFieldState::searchParams(const QVariantMap &params)
{
    search(searchQueryFromMap(params));
}

QVariantMap SearchFieldState::advancedStart()
{
    emit releaseFocus();
    if (const std::optional<SearchQuery> query = current())
        return searchQueryToMap(*query);
    // The text as typed, blanks around it included: the dialog's box starts
    // with what the user sees in the field.
    QVariantMap typed;
    if (!text_.isEmpty())
        typed.insert(QStringLiteral("s"), text_);
    return typed;
}

void SearchFieldState::removeHistory(const QString &text)
{
    // Removing the last entry also closes the panel, since setHistory() judges it again with an
    // empty list.
    setHistory(SearchHistory::remove(text));
}

void SearchFieldState::clearHistory()
{
    setHistory(SearchHistory::clear());
}

void SearchFieldState::dismiss()
{
    if (dismissed_)
        return;
    dismissed_ = true;
    updatePanel();
}

} // namespace velmora
