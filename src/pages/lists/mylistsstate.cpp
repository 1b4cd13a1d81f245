/*
 * Loads the signed-in user's lists through the query cache, offers them to QML and deletes a list
 * after a question. start(), refetch() and a change of user lead to load(), which reports through
 * status_, lists_ and changed(). Each load takes a number from sequence_, and after its request
 * only the newest may write a result. A deletion ends in refetch(), so the list leaves with a
 * fresh answer and not by a local edit.
 */
#include "pages/lists/mylistsstate.h"

#include "core/base/tasks.h"
#include "core/query/querycache.h"
#include "pages/lists/lists_p.h"
#include "ui/dialogservice.h"

#include <QCoreApplication>
#include <QPointer>

#include <chrono>

namespace velmora {

using namespace std::chrono_literals;

namespace {

// Asks before a list is deleted; no answer when the user says no or the page
// has gone meanwhile.
QCoro::Task<std::optional<Json>> confirmListDeletion(QPointer<MyListsState> state, qint64 listId, QString title)
{
    auto question = DialogService::instance()->confirm(QStringLiteral("حذف"),
                                                       QStringLiteral("لیست «") + title + QStringLiteral("» حذف شود؟"));
    const bool confirmed = co_await std::move(question);
    if (!confirmed || !state)
        co_return std::nullopt;
    auto request = listPost(sessionLink, QStringLiteral("delete-user-list"), Json{{"list_id", listId}});
    co_return co_await std::move(request);
}

} // namespace

MyListsState::MyListsState(QObject *parent) : QObject(parent)
{
    if (sessionLink)
        connect(sessionLink, &SessionLink::changed, this, &MyListsState::onSession);
    // The baseline for onSession(): a session signal with the same version reloads nothing.
    seenAuthVersion_ = lists::authVersionNow();
}

bool MyListsState::signedIn() const
{
    return lists::signedInNow();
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
    // Set before the sign-in test, so a guest's start() counts too and a later sign-in loads the
    // lists through onSession().
    started_ = true;
    if (signedIn())
        spawn(load(false));
}

void MyListsState::refetch()
{
    // load(true) skips its own look into the cache; dropping the key keeps a later load(false)
    // from showing the old lists.
    QueryCache::invalidate([](const QString &key) { return key == myListsKey; });
    spawn(load(true));
}

void MyListsState::onSession()
{
    if (QCoreApplication::closingDown())
        return;
    const int version = lists::authVersionNow();
    const bool changedUser = seenAuthVersion_ != version;
    seenAuthVersion_ = version;
    if (changedUser && started_) {
        // Makes a load that is still waiting fail its number test. After a sign-out no new load
        // raises the number, and the former user's lists would otherwise still arrive.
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
        // The first look sets no age, the second asks for 60 s: lists 90 s old are shown at once
        // and then fetched again, lists 20 s old end the load here.
        if (auto cached = QueryCache::peek<std::vector<PublicList>>(myListsKey)) {
            lists_ = std::move(*cached);
            status_ = Ready;
            emit changed();
            if (QueryCache::peek<std::vector<PublicList>>(myListsKey, 60s))
                co_return;
        }
    }
    // Older cached lists stay visible while the request runs; the spinner is for a forced load or
    // when nothing is ready.
    if (force || status_ != Ready) {
        lists_.clear();
        status_ = Loading;
        emit changed();
    }
    // The page can be destroyed during the request, so members are reached only through this
    // pointer afterwards.
    QPointer<MyListsState> self(this);
    std::optional<std::vector<PublicList>> result;
    try {
        auto task = fetchMyLists(sessionLink);
        result = co_await std::move(task);
    } catch (...) {
        // Shown as the retry view while no lists are shown.
    }
    if (!self || self->sequence_ != number)
        co_return;
    if (result) {
        self->lists_ = std::move(*result);
        self->status_ = Ready;
    } else if (self->status_ != Ready) {
        // A failed refresh behind cached lists leaves them shown as Ready.
        self->status_ = Failed;
    }
    emit self->changed();
}

void MyListsState::remove(qint64 listId, const QString &title)
{
    spawn(removeList(listId, title));
}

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

} // namespace velmora
