/*
 * Holds the state behind the list pages: the public and saved lists, the user's own lists, one
 * list's titles, and the search that adds titles to a list. Requests go through the shared
 * sessionLink, and answers reach the views as maps and change signals. Because a page can be
 * destroyed while a coroutine waits, members are reached after a co_await only through a QPointer
 * or the self pointer given to the page action. Sequence numbers drop answers that a newer load or
 * search has overtaken. The lists states compare the session's auth version with the last one
 * seen, so that they reload when the version changes and not on every session signal.
 */
#include "pages/lists/listspages.h"

#include "core/base/tasks.h"
#include "core/boot/seams.h"
#include "core/json/coercion.h"
#include "core/net/request.h"
#include "core/query/actions.h"
#include "core/query/querycache.h"
#include "state/session.h"
#include "ui/dialogservice.h"
#include "ui/listviews.h"
#include "ui/pageaction.h"
#include "ui/toastcontroller.h"

#include <QCoreApplication>

#include <chrono>

namespace velmora {

using namespace std::chrono_literals;

namespace {

int authVersionNow()
{
    // A missing session link reads as version 0, so versions can be compared without a null check.
    return sessionLink ? sessionLink->authVersion() : 0;
}

bool signedInNow()
{
    return sessionLink && sessionLink->isLoggedIn();
}

qint64 idOf(const Json &item)
{
    // An item without a readable integer id counts as id 0.
    return integer(field(item, "id")).value_or(0);
}

// Asks before a list is deleted; no answer when the user says no or the page
// has gone meanwhile.
QCoro::Task<std::optional<Json>> confirmListDeletion(QPointer<MyListsState> state, qint64 listId, QString title)
{
    auto question = DialogService::instance()->confirm(QStringLiteral("حذف"),
                                                       QStringLiteral("لیست «") + title + QStringLiteral("» حذف شود؟"));
    const bool confirmed = co_await std::move(question);
    // The QPointer reads null if the page was destroyed while the dialog was open. The test stands
    // before the request is built, so nothing is sent to the service in either case.
    if (!confirmed || !state)
        co_return std::nullopt;
    auto request = listPost(sessionLink, QStringLiteral("delete-user-list"), Json{{"list_id", listId}});
    co_return co_await std::move(request);
}

// Adds a title to a list or takes it out (`action`): every call sends, the
// lists are out of date whether or not the page is still open, and `then`
// runs on the page when it is.
template <class Page>
QCoro::Task<> changeListPost(Page *page, QString action, qint64 listId, qint64 postId, QString doneText,
                             void (*then)(Page *))
{
    auto run = runPageAction(
        page,
        [action, listId, postId] {
            return listPost(sessionLink, action, Json{{"list_id", listId}, {"post_id", postId}});
        },
        [listId, doneText, then](Page *self, const Json &answer) {
            toast().show(readAction(answer, doneText).toast);
            // Runs before the test of self, so the stored lists are dropped even when the page is
            // gone, and before then(), so a page that reloads there does so after the
            // invalidation.
            invalidateLists(listId);
            if (self)
                then(self);
        },
        {.whenGone = WhenGone::AnswerAndToast});
    co_await std::move(run);
}

// A missing thumbnail or rating becomes an empty string, so the views find every key present. The
// add panel puts its own "inList" on top of this map.
QVariantMap listPostToMap(const ListPost &post)
{
    return {
        {QStringLiteral("id"), post.id},
        {QStringLiteral("title"), post.title},
        {QStringLiteral("shownTitle"), post.shownTitle()},
        {QStringLiteral("thumbnail"), post.thumbnail.value_or(QString())},
        {QStringLiteral("imdb"), post.imdb.value_or(QString())},
    };
}

} // namespace

QCoro::Task<PageResult> fetchListsPage(SessionLink *session, QString routeKey, int page)
{
    auto request = listPost(session, routeKey, Json{{"page", page}, {"per_page", 24}});
    const Json answer = co_await std::move(request);
    // With total_pages 3, pages 1 and 2 report more and page 3 does not. Without the field the
    // total is 1, so page 1 is also the last.
    const qint64 totalPages = integer(field(answer, "total_pages")).value_or(1);
    PageResult result;
    for (const PublicList &list : readPublicLists(answer))
        result.items.push_back(publicListToJson(list));
    result.hasMore = page < totalPages;
    co_return result;
}

QString listHeaderLine(qint64 count, const std::optional<QString> &owner, qint64 saveCount)
{
    // A count of 12, the owner X and 3 saves give "12 عنوان · ساخته X · 3 ذخیره"; with 0 saves the
    // line ends after the owner.
    QString line = QString::number(count) + QStringLiteral(" عنوان");
    if (owner)
        line += QStringLiteral(" · ساخته ") + *owner;
    if (saveCount > 0)
        line += QStringLiteral(" · ") + QString::number(saveCount) + QStringLiteral(" ذخیره");
    return line;
}

// ---- public and saved lists

QVariant PublicListPager::data(const QModelIndex &index, int role) const
{
    // checkIndex also proves that the row is in range, which the unchecked items()[row] below
    // depends on. An invalid index or another role is left to the base class.
    if (role != ListRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return PagedList::data(index, role);
    return publicListToMap(PublicList::fromJson(items()[size_t(index.row())]));
}

QHash<int, QByteArray> PublicListPager::roleNames() const
{
    return {{ListRole, "list"}, {ItemIdRole, "itemId"}};
}

bool SavedListsFilter::filterAcceptsRow(int row, const QModelIndex &parent) const
{
    const QModelIndex at = sourceModel()->index(row, 0, parent);
    // A row whose map lacks "isSaved" converts to false and is hidden.
    return sourceModel()->data(at, PublicListPager::ListRole).toMap().value(QStringLiteral("isSaved")).toBool();
}

PublicListsState::PublicListsState(QObject *parent) : QObject(parent)
{
    // The pagers call their fetch functions long after this constructor, so these hold a QPointer,
    // which turns null if the session link is destroyed first.
    const QPointer<SessionLink> link(sessionLink);
    public_ = std::make_unique<PublicListPager>(
        [link](int page) { return fetchListsPage(link.data(), QStringLiteral("all-public-lists"), page); });
    saved_ = std::make_unique<PublicListPager>(
        [link](int page) { return fetchListsPage(link.data(), QStringLiteral("saved-public-lists"), page); });
    savedAmongPublic_ = std::make_unique<SavedListsFilter>();
    savedAmongPublic_->setSourceModel(public_.get());
    // Makes the proxy test a row again when the source model reports a change in its data, so a
    // list can enter or leave the filtered view after a save toggle.
    savedAmongPublic_->setDynamicSortFilter(true);
    connect(public_.get(), &PagedList::changed, this, &PublicListsState::changed);
    connect(saved_.get(), &PagedList::changed, this, &PublicListsState::changed);
    if (link)
        connect(link, &SessionLink::changed, this, &PublicListsState::onSession);
    seenAuthVersion_ = authVersionNow();
    signedIn_ = signedInNow();
    // model() depends on the mode, the route and the sign-in state, all of which report through
    // changed(). Comparing pointers here means modelChanged() fires only when the grid must really
    // switch to another model, not on every change within the same one.
    connect(this, &PublicListsState::changed, this, [this] {
        QAbstractItemModel *now = model();
        if (now != shownModel_) {
            shownModel_ = now;
            emit modelChanged();
        }
    });
    // Records the model already in place, so the first changed() does not announce it as new.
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
    // Requested in saved mode too, because without the saved route the saved view is filtered from
    // the public pager's rows.
    public_->requestMore();
    // The zero timer runs reloadSaved() from the event loop after start() has returned, and not at
    // all if this object is destroyed before then.
    if (savedOnly_)
        QTimer::singleShot(0, this, &PublicListsState::reloadSaved);
}

void PublicListsState::setSavedOnly(bool savedOnly)
{
    if (savedOnly == savedOnly_)
        return;
    savedOnly_ = savedOnly;
    // Before start() only the flag is kept; start() reads it and loads the saved lists itself.
    // Afterwards each switch to saved mode fetches them afresh.
    if (started_ && savedOnly_)
        reloadSaved();
    emit changed();
}

void PublicListsState::reloadSaved()
{
    // A guest, or a service without the route, causes no request; view() then picks the sign-in
    // prompt or the filtered public lists.
    if (hasSavedRoute() && signedInNow())
        saved_->requestReset();
}

void PublicListsState::onSession()
{
    if (QCoreApplication::closingDown())
        return;
    const int version = authVersionNow();
    signedIn_ = signedInNow();
    // The session link can signal without a change of user. Going from version 4 to 5 resets the
    // pagers, while a signal that still carries 5 only emits changed(). signedIn_ is renewed above
    // this test because view() reads it.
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
    // For the sign-in prompt this still returns the public pager, so callers that must not report
    // its state test for SavedSignedOut themselves.
    return view() == SavedView ? saved_.get() : public_.get();
}

QAbstractItemModel *PublicListsState::model() const
{
    switch (view()) {
    case SavedSignedOut: return nullptr;
    case SavedView: return saved_.get();
    case PublicView: break;
    }
    // In saved mode, PublicView means that the route is absent, so the filter over the public
    // lists is shown. The cast gives both branches a common pointer type.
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
    // A pager still at page 0 without an error counts as loading as well, so the time before the
    // first request is not taken for an empty list.
    const PagedList *pager = pagerShown();
    return view() != SavedSignedOut && pager->items().empty()
        && (pager->loading() || (pager->page() == 0 && !pager->hasError()));
}

bool PublicListsState::failed() const
{
    // An error counts only while no items are loaded; a later page that fails leaves the lists on
    // screen.
    const PagedList *pager = pagerShown();
    return view() != SavedSignedOut && pager->items().empty() && !pager->loading() && pager->hasError();
}

QString PublicListsState::emptyText() const
{
    return savedOnly_ ? QStringLiteral("هنوز لیستی ذخیره نکرده‌اید")
                      : QStringLiteral("هنوز لیست عمومی ساخته نشده است");
}

bool PublicListsState::pages() const
{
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

// In the filtered saved view this resets the public pager, since that is where the rows come from.
void PublicListsState::retry()
{
    (view() == SavedView ? saved_ : public_)->requestReset();
}

void PublicListsState::toggle(qint64 listId)
{
    if (toggling_.contains(listId))
        return;
    spawn(toggleList(listId));
}

QCoro::Task<> PublicListsState::toggleList(qint64 listId)
{
    // Looks for the list in the saved pager first, then in the public one, and the first match
    // decides the flag. A list found in neither sends no request.
    std::optional<bool> wasSaved;
    for (const PagedList *pager : {saved_.get(), public_.get()}) {
        for (const Json &item : pager->items())
            if (!wasSaved && idOf(item) == listId)
                wasSaved = boolean(field(item, "is_saved"));
    }
    if (!wasSaved)
        co_return;
    // QCoro tasks start running at once, so the id is in the set before toggle() returns, and a
    // second tap is ignored until the request ends.
    toggling_.insert(listId);
    QPointer<PublicListsState> self(this);
    auto task = toggleSaveList(sessionLink, listId, *wasSaved);
    const std::optional<qint64> count = co_await std::move(task);
    if (!self)
        co_return;
    // Taken out before the result is examined, so a toggle that failed can be tried again.
    self->toggling_.remove(listId);
    if (!count)
        co_return;
    // The task yields only the new save count, so the flag is the opposite of the one sent. An
    // unsaved list answered with 7 becomes saved with 7 saves in both pagers.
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
    // An unsaved list leaves the saved pager but stays in the public one. A newly saved list is
    // not inserted here; it appears when the saved pager is next reset.
    if (!saved)
        self->saved_->removeWhere([&](const Json &item) { return idOf(item) == listId; });
}

// ---- own lists

MyListsState::MyListsState(QObject *parent) : QObject(parent)
{
    if (sessionLink)
        connect(sessionLink, &SessionLink::changed, this, &MyListsState::onSession);
    seenAuthVersion_ = authVersionNow();
}

bool MyListsState::signedIn() const
{
    return signedInNow();
}

QVariantList MyListsState::lists() const
{
    QVariantList out;
    for (const PublicList &list : lists_)
        out.append(publicListToMap(list));
    return out;
}

void MyListsState::start()
{
    if (started_)
        return;
    // Set for a guest too, because onSession() loads the lists after a later sign-in only if the
    // page has started.
    started_ = true;
    if (signedIn())
        spawn(load(false));
}

void MyListsState::refetch()
{
    QueryCache::invalidate([](const QString &key) { return key == myListsKey; });
    spawn(load(true));
}

void MyListsState::onSession()
{
    if (QCoreApplication::closingDown())
        return;
    const int version = authVersionNow();
    const bool changedUser = seenAuthVersion_ != version;
    seenAuthVersion_ = version;
    if (changedUser && started_) {
        // Makes any load still under way fail its sequence test, so the previous user's lists
        // cannot arrive after the lists are cleared.
        ++sequence_;
        lists_.clear();
        status_ = Loading;
        if (signedIn())
            spawn(load(true));
    }
    emit changed();
}

QCoro::Task<> MyListsState::load(bool force)
{
    const int number = ++sequence_;
    if (!force) {
        // This peek accepts a stored value of any age, and the one with 60 s decides whether to
        // stop there. A value 20 s old is shown and nothing is sent; one 90 s old is shown at once
        // and refreshed without the spinner.
        if (auto cached = QueryCache::peek<std::vector<PublicList>>(myListsKey)) {
            lists_ = std::move(*cached);
            status_ = Ready;
            emit changed();
            if (QueryCache::peek<std::vector<PublicList>>(myListsKey, 60s))
                co_return;
        }
    }
    if (force || status_ != Ready) {
        lists_.clear();
        status_ = Loading;
        emit changed();
    }
    QPointer<MyListsState> self(this);
    std::optional<std::vector<PublicList>> result;
    try {
        auto task = fetchMyLists(sessionLink);
        result = co_await std::move(task);
    } catch (...) {
        // Shown as the retry view while no lists are shown.
    }
    // If load 2 starts while load 1 waits, sequence_ is 2 and the answer of load 1 is dropped,
    // whichever comes first.
    if (!self || self->sequence_ != number)
        co_return;
    if (result) {
        self->lists_ = std::move(*result);
        self->status_ = Ready;
    } else if (self->status_ != Ready) {
        // Reached only when no lists are shown; a failed refresh of stored lists leaves them as
        // they are.
        self->status_ = Failed;
    }
    emit self->changed();
}

void MyListsState::remove(qint64 listId, const QString &title)
{
    spawn(removeList(listId, title));
}

// The title is taken by value because it is used after remove(), which holds only a reference, has
// returned.
QCoro::Task<> MyListsState::removeList(qint64 listId, QString title)
{
    // The service's word is shown even when the page has gone.
    auto action = runPageAction(
        this, [self = QPointer<MyListsState>(this), listId, title] { return confirmListDeletion(self, listId, title); },
        [](MyListsState *self, const Json &answer) {
            toast().show(readAction(answer, QStringLiteral("لیست حذف شد")).toast);
            if (self)
                self->refetch();
        },
        {.whenGone = WhenGone::AnswerAndToast});
    co_await std::move(action);
}

// ---- one list

std::function<std::optional<qint64>()> ListViewState::viewerId = []() -> std::optional<qint64> {
    const Session *session = Session::current();
    if (!session || !session->user())
        return std::nullopt;
    return session->user()->id();
};

ListViewState::ListViewState(QObject *parent) : QObject(parent) { }

void ListViewState::setListId(qint64 listId)
{
    // listId_ starts at 0, so the test of query_ lets a first call with 0 still build a query.
    if (listId == listId_ && query_)
        return;
    listId_ = listId;
    makeQuery();
    emit changed();
}

void ListViewState::makeQuery()
{
    const QPointer<SessionLink> link(sessionLink);
    const qint64 id = listId_;
    QueryBuilder::Description description;
    description.queryKey = listKey(id);
    description.maxAge = 60s;
    // The captures belong to the lambda object and not to the coroutine frame, so they are read
    // only before the first co_await; the description that owns the lambda may be gone afterwards.
    description.fetch = [link, id]() -> QCoro::Task<Json> {
        auto request = listPost(link.data(), QStringLiteral("public-list-posts"), Json{{"list_id", id}});
        Json answer = co_await std::move(request);
        co_return answer;
    };
    // Replacing the builder destroys the former one along with its connection, so a query for the
    // previous list can no longer emit changed() here.
    query_ = std::make_unique<QueryBuilder>(std::move(description), nullptr, link.data());
    connect(query_.get(), &QueryBuilder::stateChanged, this, &ListViewState::changed);
}

void ListViewState::reload()
{
    const QString key = listKey(listId_);
    // Must come before makeQuery(), or the new builder could be served the stored answer, which
    // counts as fresh for 60 s.
    QueryCache::invalidate([&](const QString &k) { return k == key; });
    makeQuery();
    emit changed();
}

const Json &ListViewState::answer() const
{
    // While loading or after an error the getters read this null value and fall back to their
    // defaults. Otherwise the reference points into query_, so it must not be kept across
    // makeQuery().
    static const Json none;
    return query_ && query_->state() == QueryBuilder::AsyncData ? query_->value() : none;
}

ListViewState::Status ListViewState::status() const
{
    if (!query_ || query_->state() == QueryBuilder::AsyncLoading)
        return Loading;
    if (query_->state() == QueryBuilder::AsyncError)
        return Failed;
    // A refusal arrives as a normal answer with "error" set, so it is told apart here and not by
    // the query's state.
    return boolean(field(answer(), "error")) ? Refused : Ready;
}

QString ListViewState::message() const
{
    return text(field(answer(), "message")).value_or(QStringLiteral("لیست پیدا نشد"));
}

std::vector<ListPost> ListViewState::readPosts() const
{
    return readListPosts(answer());
}

QString ListViewState::title() const
{
    return str(field(answer(), "title")).value_or(QString());
}

QString ListViewState::headerLine() const
{
    const Json &a = answer();
    // Without a "count" field the number of titles read stands in, so five titles give a count of
    // 5.
    const qint64 count = integer(field(a, "count")).value_or(qint64(readPosts().size()));
    return listHeaderLine(count, str(field(a, "owner")), integer(field(a, "save_count")).value_or(0));
}

QString ListViewState::description() const
{
    return str(field(answer(), "description")).value_or(QString());
}

bool ListViewState::isOwner() const
{
    // A guest, an answer without an owner id and an unknown viewer all count as not the owner.
    const std::optional<qint64> owner = integer(field(answer(), "owner_id"));
    if (!owner || !signedInNow())
        return false;
    const std::optional<qint64> viewer = viewerId ? viewerId() : std::nullopt;
    return viewer && *viewer == *owner;
}

bool ListViewState::saved() const
{
    return boolean(field(answer(), "is_saved"));
}

QVariantList ListViewState::posts() const
{
    QVariantList out;
    for (const ListPost &post : readPosts())
        out.append(listPostToMap(post));
    return out;
}

QVariantList ListViewState::postIds() const
{
    QVariantList out;
    for (const ListPost &post : readPosts())
        out.append(post.id);
    return out;
}

void ListViewState::setEditing(bool editing)
{
    if (editing == editing_)
        return;
    editing_ = editing;
    emit editingChanged();
}

void ListViewState::toggleSave()
{
    spawn(toggleSaved());
}

QCoro::Task<> ListViewState::toggleSaved()
{
    if (status() != Ready || saving_)
        co_return;
    saving_ = true;
    QPointer<ListViewState> self(this);
    auto task = toggleSaveList(sessionLink, listId_, saved());
    // The returned count is not used: the page reloads after success and failure alike, and takes
    // the flag from the new answer.
    co_await std::move(task);
    if (self) {
        self->saving_ = false;
        self->reload();
    }
}

void ListViewState::remove(qint64 postId)
{
    spawn(removePost(postId));
}

QCoro::Task<> ListViewState::removePost(qint64 postId)
{
    // The callback is a plain function pointer, so its lambda captures nothing and gets the page
    // as an argument. The template argument is written out because it cannot be deduced from a
    // lambda.
    auto change = changeListPost<ListViewState>(this, QStringLiteral("remove-post-from-list"), listId_, postId,
                                                QStringLiteral("حذف شد"), [](ListViewState *self) { self->reload(); });
    co_await std::move(change);
}

// ---- the add panel

AddPanelState::AddPanelState(QObject *parent) : QObject(parent)
{
    debounce_.setSingleShot(true);
    // Trimming happens when the timer fires, so " a " counts as one character and starts no
    // request.
    connect(&debounce_, &QTimer::timeout, this, [this] { spawn(search(ecmaTrim(pending_))); });
}

void AddPanelState::setListId(qint64 listId)
{
    if (listId == listId_)
        return;
    listId_ = listId;
    emit listIdChanged();
}

QVariantList AddPanelState::existingIds() const
{
    QVariantList out;
    for (qint64 id : existing_)
        out.append(id);
    return out;
}

void AddPanelState::setExistingIds(const QVariantList &ids)
{
    existing_.clear();
    for (const QVariant &id : ids)
        existing_.insert(id.toLongLong());
    emit listIdChanged();
    // results() works out "inList" from existing_ on each read, so a new set of ids changes the
    // results even though no search ran.
    emit searchChanged();
}

QVariantList AddPanelState::results() const
{
    QVariantList out;
    for (const ListPost &post : results_) {
        QVariantMap map = listPostToMap(post);
        map.insert(QStringLiteral("inList"), existing_.contains(post.id));
        out.append(map);
    }
    return out;
}

bool AddPanelState::noResults() const
{
    // A query below two characters was never sent, so it does not claim that nothing was found.
    return query_.size() >= 2 && !loading_ && results_.empty();
}

void AddPanelState::edit(const QString &text)
{
    pending_ = text;
    // Starting a running timer restarts it. With the delay of 400 ms, keystrokes at 0, 150 and 300
    // ms lead to one search at 700 ms.
    debounce_.start(ListTiming::searchDelayMs);
}

QCoro::Task<> AddPanelState::search(QString query)
{
    // Counted before the length test, so clearing the field also makes a search still under way
    // outdated.
    const int number = ++sequence_;
    query_ = query;
    results_.clear();
    loading_ = query.size() >= 2;
    emit searchChanged();
    if (query.size() < 2)
        co_return;

    QPointer<AddPanelState> self(this);
    std::exception_ptr failure;
    try {
        auto request = listPost(sessionLink, QStringLiteral("search-posts-for-list"),
                                Json{{"query", query.toStdString()}, {"page", 1}, {"per_page", 12}});
        const Json answer = co_await std::move(request);
        // If search 4 starts while search 3 waits, the answer of 3 matches neither this test nor
        // the one below, and leaves both the results and the loading flag to 4.
        if (self && self->sequence_ == number)
            self->results_ = readListPosts(answer);
    } catch (...) {
        // Kept and rethrown at the end, so that the loading flag is cleared and the view told
        // before the failure leaves the coroutine.
        failure = std::current_exception();
    }
    if (self && self->sequence_ == number) {
        self->loading_ = false;
        emit self->searchChanged();
    }
    // A failed search shows no message; the log has it.
    if (failure)
        std::rethrow_exception(failure);
}

void AddPanelState::add(qint64 postId)
{
    spawn(addPost(postId));
}

QCoro::Task<> AddPanelState::addPost(qint64 postId)
{
    // Several titles may be on their way at once.
    auto change = changeListPost<AddPanelState>(this, QStringLiteral("add-post-to-list"), listId_, postId,
                                                QStringLiteral("اضافه شد"),
                                                [](AddPanelState *self) { emit self->listChanged(); });
    co_await std::move(change);
}

} // namespace velmora
