/*
 * Presents one user list from a single JSON answer and changes it through the service. setListId()
 * and reload() build a new QueryBuilder, and the getters read its answer on each call instead of
 * keeping parsed copies. Until data has come, answer() is an empty Json and the getters give their
 * fallbacks. Saving the list or removing a title does not patch the answer; both rely on reload().
 */
#include "pages/lists/userliststate.h"

#include "core/base/tasks.h"
#include "core/json/coercion.h"
#include "core/query/querycache.h"
#include "pages/lists/lists_p.h"
#include "state/session.h"

#include <QPointer>

#include <chrono>

namespace velmora {

using namespace std::chrono_literals;

QString listHeaderLine(qint64 count, const std::optional<QString> &owner, qint64 saveCount)
{
    // A count of 12, the owner "film-fan" and 3 saves give "12 عنوان · ساخته film-fan · 3 ذخیره";
    // no owner and 0 saves give just "12 عنوان".
    QString line = QString::number(count) + QStringLiteral(" عنوان");
    if (owner)
        line += QStringLiteral(" · ساخته ") + *owner;
    if (saveCount > 0)
        line += QStringLiteral(" · ") + QString::number(saveCount) + QStringLiteral(" ذخیره");
    return line;
}

std::function<std::optional<qint64>()> UserListState::viewerId = []() -> std::optional<qint64> {
    const Session *session = Session::current();
    if (!session || !session->user())
        return std::nullopt;
    return session->user()->id();
};

UserListState::UserListState(QObject *parent) : QObject(parent) { }

void UserListState::setListId(qint64 listId)
{
    // The test of query_ lets the first call through even when the id equals the initial 0.
    if (listId == listId_ && query_)
        return;
    listId_ = listId;
    makeQuery();
    emit changed();
}

void UserListState::makeQuery()
{
    const QPointer<SessionLink> link(sessionLink);
    // The fetch holds copies of the id and link and not this object, so it can finish after the
    // page has gone or moved to another list.
    const qint64 id = listId_;
    QueryBuilder::Description description;
    description.queryKey = listKey(id);
    description.maxAge = 60s;
    description.fetch = [link, id]() -> QCoro::Task<Json> {
        auto request = listPost(link.data(), QStringLiteral("public-list-posts"), Json{{"list_id", id}});
        Json answer = co_await std::move(request);
        co_return answer;
    };
    // Replacing the builder destroys the former one and its connection, so its late signals no
    // longer reach this object.
    query_ = std::make_unique<QueryBuilder>(std::move(description), nullptr, link.data());
    connect(query_.get(), &QueryBuilder::stateChanged, this, &UserListState::changed);
}

void UserListState::reload()
{
    const QString key = listKey(listId_);
    // Must come before makeQuery(): a value younger than 60 s would otherwise be served again.
    QueryCache::invalidate([&](const QString &k) { return k == key; });
    makeQuery();
    emit changed();
}

const Json &UserListState::answer() const
{
    // Static, so that a reference can be returned without data. A reference into the query's value
    // must not be kept across makeQuery().
    static const Json none;
    return query_ && query_->state() == QueryBuilder::AsyncData ? query_->value() : none;
}

UserListState::Status UserListState::status() const
{
    if (!query_ || query_->state() == QueryBuilder::AsyncLoading)
        return Loading;
    if (query_->state() == QueryBuilder::AsyncError)
        return Failed;
    // A refusal is an answer that arrived with "error" set, unlike Failed, where the query itself
    // ended in an error.
    return boolean(field(answer(), "error")) ? Refused : Ready;
}

QString UserListState::message() const
{
    return text(field(answer(), "message")).value_or(QStringLiteral("لیست پیدا نشد"));
}

std::vector<ListPost> UserListState::readPosts() const
{
    return readListPosts(answer());
}

QString UserListState::title() const
{
    return str(field(answer(), "title")).value_or(QString());
}

QString UserListState::headerLine() const
{
    const Json &a = answer();
    // An answer without "count" but with 5 readable posts counts 5.
    const qint64 count = integer(field(a, "count")).value_or(qint64(readPosts().size()));
    return listHeaderLine(count, str(field(a, "owner")), integer(field(a, "save_count")).value_or(0));
}

QString UserListState::description() const
{
    return str(field(answer(), "description")).value_or(QString());
}

bool UserListState::isOwner() const
{
    const std::optional<qint64> owner = integer(field(answer(), "owner_id"));
    // An answer without an owner id, or a guest, is settled here before viewerId is asked.
    if (!owner || !lists::signedInNow())
        return false;
    const std::optional<qint64> viewer = viewerId ? viewerId() : std::nullopt;
    return viewer && *viewer == *owner;
}

bool UserListState::saved() const
{
    return boolean(field(answer(), "is_saved"));
}

QVariantList UserListState::posts() const
{
    QVariantList out;
    for (const ListPost &post : readPosts())
        out.append(listPostToMap(post));
    return out;
}

QVariantList UserListState::postIds() const
{
    QVariantList out;
    for (const ListPost &post : readPosts())
        out.append(toQmlPostId(post.id));
    return out;
}

void UserListState::setEditing(bool editing)
{
    if (editing == editing_)
        return;
    editing_ = editing;
    emit editingChanged();
}

void UserListState::toggleSave()
{
    spawn(toggleSaved());
}

QCoro::Task<> UserListState::toggleSaved()
{
    // saved() reads false without an answer, so a toggle before Ready could send the wrong state.
    // saving_ stops a second toggle until the first has returned.
    if (status() != Ready || saving_)
        co_return;
    saving_ = true;
    QPointer<UserListState> self(this);
    auto task = toggleSaveList(sessionLink, listId_, saved());
    co_await std::move(task);
    if (self) {
        self->saving_ = false;
        // The toggle's result is not looked at: the reload shows the state the service holds,
        // whether or not the toggle succeeded.
        self->reload();
    }
}

void UserListState::remove(double postId)
{
    // QML passes the id as a double, and it is turned back into a PostId before the request is
    // built.
    spawn(removePost(fromQmlPostId(postId)));
}

QCoro::Task<> UserListState::removePost(PostId postId)
{
    auto change =
        lists::changeListPost<UserListState>(this, QStringLiteral("remove-post-from-list"), listId_, postId,
                                             QStringLiteral("حذف شد"), [](UserListState *self) { self->reload(); });
    co_await std::move(change);
}

} // namespace velmora
