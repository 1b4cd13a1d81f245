/*
 * Searches titles to add to a list and adds the chosen ones. edit restarts the delay, search then
 * asks the server and fills results_, and results marks the titles already in existing_. sequence_
 * numbers the searches so that a late answer can't replace a newer one. Searches and additions run
 * as spawned coroutines, so neither waits for the other.
 */
#include "pages/lists/addpanelstate.h"

#include "core/base/tasks.h"
#include "core/json/coercion.h"
#include "pages/lists/lists_p.h"

#include <QPointer>

#include <exception>

namespace velmora {

AddPanelState::AddPanelState(QObject *parent) : QObject(parent)
{
    debounce_.setSingleShot(true);
    // pending_ is read when the timer fires, so a burst of edits yields one search for the last
    // text.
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
    for (PostId id : existing_)
        out.append(toQmlPostId(id));
    return out;
}

void AddPanelState::setExistingIds(const QVariantList &ids)
{
    existing_.clear();
    for (const QVariant &id : ids)
        existing_.insert(id.toLongLong());
    emit listIdChanged();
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
    // query_ is the text last searched, so typing alone doesn't change this until the delay ends.
    return query_.size() >= 2 && !loading_ && results_.empty();
}

void AddPanelState::edit(const QString &text)
{
    pending_ = text;
    debounce_.start(ListTiming::searchDelayMs);
}

QCoro::Task<> AddPanelState::search(QString query)
{
    // Taken before the length check, so even a text too short to search outdates a request still
    // on its way: clearing the field after search 4 makes it 5, and answer 4 is dropped.
    const int number = ++sequence_;
    query_ = query;
    results_.clear();
    loading_ = query.size() >= 2;
    emit searchChanged();
    if (query.size() < 2)
        co_return;

    // The object may be gone when the await resumes, so members are reached only through self from
    // there on.
    QPointer<AddPanelState> self(this);
    std::exception_ptr failure;
    try {
        auto request = listPost(sessionLink, QStringLiteral("search-posts-for-list"),
                                Json{{"query", query.toStdString()}, {"page", 1}, {"per_page", 12}});
        const Json answer = co_await std::move(request);
        if (self && self->sequence_ == number)
            self->results_ = readListPosts(answer);
    } catch (...) {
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

void AddPanelState::add(double postId)
{
    spawn(addPost(fromQmlPostId(postId)));
}

QCoro::Task<> AddPanelState::addPost(PostId postId)
{
    // Several titles may be on their way at once.
    auto change = lists::changeListPost<AddPanelState>(this, QStringLiteral("add-post-to-list"), listId_, postId,
                                                       QStringLiteral("اضافه شد"),
                                                       [](AddPanelState *self) { emit self->listChanged(); });
    co_await std::move(change);
}

} // namespace velmora
