/*
 * Holds a public and a saved pager behind one QML object and decides which model the grid sees.
 * view() is derived from savedOnly_, the saved route and signedIn_, and the model, the loading and
 * failure tests, paging and retry all follow from it. Both pagers' signals are passed on as
 * changed(), which also drives modelChanged(). toggleList() sends one save toggle and patches the
 * loaded items in both pagers, so no page has to be fetched again.
 */
#include "pages/lists/publiclistsstate.h"

#include "core/base/tasks.h"
#include "core/json/coercion.h"
#include "pages/lists/lists_p.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace velmora {

namespace {

qint64 idOf(const Json &item)
{
    return integer(field(item, "id")).value_or(0);
}

} // namespace

PublicListsState::PublicListsState(QObject *parent) : QObject(parent)
{
    // The fetchers run later and may outlive the link; they then pass null instead of a dangling
    // pointer.
    const QPointer<SessionLink> link(sessionLink);
    public_ = std::make_unique<PublicListPager>(
        [link](int page) { return fetchListsPage(link.data(), QStringLiteral("all-public-lists"), page); });
    saved_ = std::make_unique<PublicListPager>(
        [link](int page) { return fetchListsPage(link.data(), QStringLiteral("saved-public-lists"), page); });
    savedAmongPublic_ = std::make_unique<SavedListsFilter>();
    savedAmongPublic_->setSourceModel(public_.get());
    // Rows are tested again when the source reports changed data, so a toggled list can enter or
    // leave the filter.
    savedAmongPublic_->setDynamicSortFilter(true);
    connect(public_.get(), &PagedList::changed, this, &PublicListsState::changed);
    connect(saved_.get(), &PagedList::changed, this, &PublicListsState::changed);
    if (link)
        connect(link, &SessionLink::changed, this, &PublicListsState::onSession);
    seenAuthVersion_ = lists::authVersionNow();
    signedIn_ = lists::signedInNow();
    // model() is computed, not stored, so each change compares it with the last one shown. Without
    // the comparison every arriving page would announce a new model to the grid.
    connect(this, &PublicListsState::changed, this, [this] {
        QAbstractItemModel *now = model();
        if (now != shownModel_) {
            shownModel_ = now;
            emit modelChanged();
        }
    });
    // Read last, because model() depends on the pagers and on signedIn_.
    shownModel_ = model();
}

bool PublicListsState::hasSavedRoute() const
{
    return sessionLink && sessionLink->route(QStringLiteral("saved-public-lists")).has_value();
}

void PublicListsState::start()
{
    if (started_)
        return;
    started_ = true;
    public_->requestMore();
    if (savedOnly_)
        QTimer::singleShot(0, this, &PublicListsState::reloadSaved);
}

void PublicListsState::setSavedOnly(bool savedOnly)
{
    if (savedOnly == savedOnly_)
        return;
    // Before start() only the wish is kept; start() then loads the saved lists itself.
    savedOnly_ = savedOnly;
    if (started_ && savedOnly_)
        reloadSaved();
    emit changed();
}

void PublicListsState::reloadSaved()
{
    // A guest or a missing route sends no request: view() then gives the sign-in prompt or the
    // filtered public lists.
    if (hasSavedRoute() && lists::signedInNow())
        saved_->requestReset();
}

void PublicListsState::onSession()
{
    if (QCoreApplication::closingDown())
        return;
    const int version = lists::authVersionNow();
    signedIn_ = lists::signedInNow();
    // Only a new version resets the pagers; other session signals just renew signedIn_. A saved
    // pager out of view is left alone, as setSavedOnly(true) reloads it anyway.
    if (seenAuthVersion_ && *seenAuthVersion_ != version) {
        public_->requestReset();
        if (savedOnly_)
            reloadSaved();
    }
    seenAuthVersion_ = version;
    emit changed();
}

PublicListsState::View PublicListsState::view() const
{
    if (savedOnly_ && hasSavedRoute())
        return signedIn_ ? SavedView : SavedSignedOut;
    return PublicView;
}

const PagedList *PublicListsState::pagerShown() const
{
    return view() == SavedView ? saved_.get() : public_.get();
}

QAbstractItemModel *PublicListsState::model() const
{
    switch (view()) {
    case SavedSignedOut: return nullptr;
    case SavedView: return saved_.get();
    case PublicView: break;
    }
    // In the public view savedOnly_ can only be set when the saved route is absent, and then the
    // filter stands in for the saved pager.
    return savedOnly_ ? static_cast<QAbstractItemModel *>(savedAmongPublic_.get()) : public_.get();
}

int PublicListsState::shownCount() const
{
    const QAbstractItemModel *shown = model();
    return shown ? shown->rowCount() : 0;
}

QVariantList PublicListsState::shown() const
{
    QVariantList out;
    const QAbstractItemModel *shown = model();
    for (int row = 0; shown && row < shown->rowCount(); ++row)
        out.append(shown->data(shown->index(row, 0), PublicListPager::ListRole));
    return out;
}

bool PublicListsState::initialLoading() const
{
    const PagedList *pager = pagerShown();
    // Page 0 without an error is the time before any page has come, so the empty text does not
    // show ahead of the first answer.
    return view() != SavedSignedOut && pager->items().empty()
        && (pager->loading() || (pager->page() == 0 && !pager->hasError()));
}

bool PublicListsState::failed() const
{
    const PagedList *pager = pagerShown();
    // An error with items loaded does not count: a failed later page leaves the earlier ones on
    // view.
    return view() != SavedSignedOut && pager->items().empty() && !pager->loading() && pager->hasError();
}

QString PublicListsState::emptyText() const
{
    return savedOnly_ ? QStringLiteral("هنوز لیستی ذخیره نکرده‌اید")
                      : QStringLiteral("هنوز لیست عمومی ساخته نشده است");
}

bool PublicListsState::pages() const
{
    // False for the sign-in prompt and for the filtered public lists, where loadMore() does
    // nothing.
    return view() == SavedView || (view() == PublicView && !savedOnly_);
}

void PublicListsState::loadMore(bool scrolled)
{
    if (!pages())
        return;
    PagedList *pager = view() == SavedView ? saved_.get() : public_.get();
    if (scrolled)
        pager->requestMore();
    else
        pager->requestNext();
}

void PublicListsState::retry()
{
    (view() == SavedView ? saved_ : public_)->requestReset();
}

void PublicListsState::toggle(qint64 listId)
{
    // toggleList() keeps the id here while its request runs, so a second tap cannot send the same
    // toggle twice.
    if (toggling_.contains(listId))
        return;
    spawn(toggleList(listId));
}

QCoro::Task<> PublicListsState::toggleList(qint64 listId)
{
    std::optional<bool> wasSaved;
    // The saved pager is searched first and the first match decides. A list in neither pager has
    // no known state to flip, so nothing is sent.
    for (const PagedList *pager : {saved_.get(), public_.get()}) {
        for (const Json &item : pager->items())
            if (!wasSaved && idOf(item) == listId)
                wasSaved = boolean(field(item, "is_saved"));
    }
    if (!wasSaved)
        co_return;
    toggling_.insert(listId);
    QPointer<PublicListsState> self(this);
    auto task = toggleSaveList(sessionLink, listId, *wasSaved);
    const std::optional<qint64> count = co_await std::move(task);
    if (!self)
        co_return;
    self->toggling_.remove(listId);
    if (!count)
        co_return;
    // If the list was unsaved and the service answers 12, its item becomes is_saved true with
    // save_count 12 wherever it is loaded. Without a count the items stay as they were.
    const bool saved = !*wasSaved;
    for (PublicListPager *pager : {self->public_.get(), self->saved_.get()}) {
        pager->updateWhere([&](Json &item) {
            if (idOf(item) != listId)
                return false;
            item["is_saved"] = saved;
            item["save_count"] = *count;
            return true;
        });
    }
    // An unsaved list leaves the saved pager at once; a newly saved one is not inserted there and
    // comes with the next reload.
    if (!saved)
        self->saved_->removeWhere([&](const Json &item) { return idOf(item) == listId; });
}

} // namespace velmora
