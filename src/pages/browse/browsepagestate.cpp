/*
 * Keeps the filters of a browse page and the post list that matches them. A filter change goes
 * through setFilters(), which stores the new values and has makeList() replace the list with one
 * for the new requestUrl(). The first list is made lazily by list(). The genre and release choices
 * load separately through loadTerms() and don't touch the list.
 */
#include "pages/browse/browsepagestate.h"

#include "core/base/tasks.h"
#include "core/json/coercion.h"
#include "core/net/request.h"
#include "core/query/pagerequests.h"
#include "ui/toastcontroller.h"

namespace velmora {

namespace {

QVariantList asChoices(const QList<OptionItem> &items)
{
    QVariantList out;
    for (const OptionItem &item : items)
        out.append(QVariant::fromValue(item));
    return out;
}

} // namespace

BrowsePageState::BrowsePageState(QString title, QueryItems params, bool showFilters, SessionLink *session,
                                 QObject *parent)
    : QObject(parent), title_(std::move(title)), params_(std::move(params)), showFilters_(showFilters),
      session_(session)
{ }

PagedList *BrowsePageState::list()
{
    // Made on the first read, which is no change to announce (a view reading
    // it in a binding would see a loop).
    if (!list_)
        makeList(false);
    return list_.get();
}

QString BrowsePageState::requestUrl() const
{
    return browseRequestUrl(routeUrl(session_, QStringLiteral("posts-list")), params_, filters_);
}

void BrowsePageState::makeList(bool announce)
{
    // The old list goes with its running request; its answer finds nobody.
    list_.reset(postsPager(requestUrl()));
    list_->requestMore();
    if (announce)
        emit listChanged();
}

void BrowsePageState::setFilter(FilterField field, int value)
{
    // The cast holds because the FilterField enumerators take their values from Filters::Field.
    setFilters(filters_.with(Filters::Field(field), value));
}

void BrowsePageState::clearFilters()
{
    setFilters(Filters{});
}

void BrowsePageState::setFilters(const Filters &filters)
{
    const bool changed = !(filters == filters_);
    filters_ = filters;
    // Sent before makeList(), so a handler already sees the new filters and requestUrl(), but
    // list() still returns the old list. Choosing the value already set skips this signal and
    // still makes a new list.
    if (changed)
        emit filtersChanged();
    makeList();
}

QCoro::Task<> BrowsePageState::loadTerms()
{
    if (!session_)
        co_return;
    const std::optional<QString> loader = session_->route(QStringLiteral("search-options-loader"));
    if (!loader)
        co_return;
    // The state can be destroyed while a request runs, so the lambda holds a guarded pointer and
    // its own copy of the address, and checks the pointer after the wait.
    QPointer<BrowsePageState> self(this);
    const QString url = *loader;
    auto load = [self, url](QString tax) -> QCoro::Task<> {
        try {
            auto task = fetchTerms(url, tax);
            const std::vector<Term> terms = co_await std::move(task);
            if (!self)
                co_return;
            (tax == u"genre" ? self->genreChoices_ : self->releaseChoices_) = asChoices(termOptions(terms));
            emit self->termsChanged();
        } catch (...) {
            // The select keeps only its label row.
        }
    };
    // QCoro tasks start when called, so both requests run side by side. The captures live in load,
    // not in the tasks, so load has to outlast both; awaiting them here ensures that.
    auto genres = load(QStringLiteral("genre"));
    auto releases = load(QStringLiteral("release"));
    co_await std::move(genres);
    co_await std::move(releases);
}

} // namespace velmora
