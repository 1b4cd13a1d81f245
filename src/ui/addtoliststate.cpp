/*
 * Loads the user's lists for a dialog and posts a title to one of them. Both coroutines hold a
 * QPointer to the object, because it may be destroyed while they wait for the network. Loads are
 * numbered, so that only the newest one stores its result and ends the loading state.
 */
#include "ui/addtoliststate.h"

#include "core/base/tasks.h"
#include "core/boot/seams.h"
#include "core/net/request.h"
#include "core/query/actions.h"
#include "ui/toastcontroller.h"

#include <QPointer>

#include <optional>

namespace velmora {

AddToListState::AddToListState(QObject *parent) : QObject(parent) { }

void AddToListState::setPostId(PostId postId)
{
    if (postId == postId_)
        return;
    postId_ = postId;
    emit postIdChanged();
}

QVariantList AddToListState::lists() const
{
    QVariantList out;
    for (const PublicList &list : lists_)
        out.append(publicListToMap(list));
    return out;
}

void AddToListState::reload()
{
    spawn(load());
}

QCoro::Task<> AddToListState::load()
{
    const int number = ++sequence_;
    loading_ = true;
    emit changed();
    QPointer<AddToListState> self(this);
    std::optional<std::vector<PublicList>> result;
    try {
        auto task = fetchMyLists(sessionLink);
        result = co_await std::move(task);
    } catch (...) {
        // A failed fetch leaves only the row that makes a new list.
    }
    // If a second load raises sequence_ to 2 while the first waits, the first finds 2 instead of
    // its 1 and leaves; loading_ stays true until the second ends.
    if (!self || self->sequence_ != number)
        co_return;
    self->lists_ = result ? std::move(*result) : std::vector<PublicList>();
    self->loading_ = false;
    emit self->changed();
}

void AddToListState::add(qint64 listId)
{
    spawn(addTo(listId));
}

QCoro::Task<bool> AddToListState::addTo(qint64 listId)
{
    QPointer<AddToListState> self(this);
    try {
        auto request =
            listPost(sessionLink, QStringLiteral("add-post-to-list"), Json{{"list_id", listId}, {"post_id", postId_}});
        const Json answer = co_await std::move(request);
        const ActionAnswer outcome = readAction(answer, QStringLiteral("اضافه شد"));
        toast().show(outcome.toast);
        if (outcome.refused)
            co_return false;
        // Done before the check of self, since the list has changed on the service even when the
        // dialog is already gone.
        invalidateLists(listId);
        if (self)
            emit self->added();
        co_return true;
    } catch (...) {
        toast().show(errorMessage(std::current_exception()));
    }
    co_return false;
}

} // namespace velmora
