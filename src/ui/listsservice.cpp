/*
 * Reads the service's user lists and their titles, converts them for QML, and runs the requests
 * that fetch or change them. Requests go through listPost, which looks up the route in the
 * session. Answers are read leniently into PublicList and ListPost, then turned into maps for the
 * pages. fetchMyLists keeps its result in the query cache, and whoever changes a list must call
 * invalidateLists afterwards, as toggleSaveList does, or the cached entries stay stale.
 */
#include "ui/listsservice.h"

#include "core/base/errors.h"
#include "core/json/coercion.h"
#include "core/net/request.h"
#include "core/query/actions.h"
#include "core/query/querycache.h"
#include "ui/toastcontroller.h"

namespace velmora {

PublicList PublicList::fromJson(const Json &object)
{
    PublicList out;
    // A missing or unreadable number becomes 0 and a missing title an empty text, so one
    // incomplete field doesn't fail the whole answer.
    out.id = integer(field(object, "id")).value_or(0);
    out.title = str(field(object, "title")).value_or(QString());
    out.description = text(field(object, "description"));
    out.count = integer(field(object, "count")).value_or(0);
    out.owner = text(field(object, "owner"));
    const Json &thumbs = field(object, "thumbnails");
    if (thumbs.is_array()) {
        // Elements that str can't read are skipped, so the thumbnails can be fewer than the
        // service sent. A null or missing value leaves them empty; any other type is an error.
        for (const Json &element : thumbs)
            if (std::optional<QString> url = str(element))
                out.thumbnails.append(*url);
    } else if (!thumbs.is_null()) {
        throw FormatError(QStringLiteral("list thumbnails are not a list"));
    }
    out.saveCount = integer(field(object, "save_count")).value_or(0);
    out.isSaved = boolean(field(object, "is_saved"));
    return out;
}

ListPost ListPost::fromJson(const Json &object)
{
    ListPost out;
    out.id = integer(field(object, "id")).value_or(0);
    out.title = str(field(object, "title")).value_or(QString());
    out.faTitle = text(field(object, "fa_title"));
    out.thumbnail = text(field(object, "thumbnail"));
    out.imdb = text(field(object, "imdb"));
    return out;
}

QVariantMap publicListToMap(const PublicList &list)
{
    return {
        {QStringLiteral("id"), list.id},
        {QStringLiteral("title"), list.title},
        {QStringLiteral("description"), list.description.value_or(QString())},
        {QStringLiteral("count"), list.count},
        {QStringLiteral("owner"), list.owner.value_or(QString())},
        {QStringLiteral("thumbnails"), list.thumbnails},
        {QStringLiteral("saveCount"), list.saveCount},
        {QStringLiteral("isSaved"), list.isSaved},
    };
}

PublicList publicListFromMap(const QVariantMap &map)
{
    PublicList list;
    list.id = map.value(QStringLiteral("id")).toLongLong();
    list.title = map.value(QStringLiteral("title")).toString();
    const QString description = map.value(QStringLiteral("description")).toString();
    // The map carries an absent description as an empty text, so blank is turned back into absent
    // here. A text that isn't blank is kept untrimmed. The owner below follows the same rule.
    if (!ecmaTrim(description).isEmpty())
        list.description = description;
    list.count = map.value(QStringLiteral("count")).toLongLong();
    const QString owner = map.value(QStringLiteral("owner")).toString();
    if (!ecmaTrim(owner).isEmpty())
        list.owner = owner;
    list.thumbnails = map.value(QStringLiteral("thumbnails")).toStringList();
    list.saveCount = map.value(QStringLiteral("saveCount")).toLongLong();
    list.isSaved = map.value(QStringLiteral("isSaved")).toBool();
    return list;
}

Json publicListToJson(const PublicList &list)
{
    Json thumbs = Json::array();
    for (const QString &t : list.thumbnails)
        thumbs.push_back(t.toStdString());
    Json out{{"id", list.id}, {"title", list.title.toStdString()}};
    // Absent texts are left out rather than written as empty, which keeps the difference between
    // the two for the next reading.
    if (list.description)
        out["description"] = list.description->toStdString();
    out["count"] = list.count;
    if (list.owner)
        out["owner"] = list.owner->toStdString();
    out["thumbnails"] = std::move(thumbs);
    out["save_count"] = list.saveCount;
    out["is_saved"] = list.isSaved;
    return out;
}

QVariantMap listPostToMap(const ListPost &post)
{
    return {
        {QStringLiteral("id"), toQmlPostId(post.id)},
        {QStringLiteral("title"), post.title},
        {QStringLiteral("shownTitle"), post.shownTitle()},
        {QStringLiteral("thumbnail"), post.thumbnail.value_or(QString())},
        {QStringLiteral("imdb"), post.imdb.value_or(QString())},
    };
}

std::vector<PublicList> readPublicLists(const Json &answer)
{
    std::vector<PublicList> out;
    // objList yields pointers to the objects, so the answer has to stay alive through the loop;
    // fromJson builds values of its own from them.
    for (const Json *o : objList(field(answer, "lists")))
        out.push_back(PublicList::fromJson(*o));
    return out;
}

std::vector<ListPost> readListPosts(const Json &answer)
{
    std::vector<ListPost> out;
    for (const Json *o : objList(field(answer, "posts")))
        out.push_back(ListPost::fromJson(*o));
    return out;
}

QString listKey(qint64 listId)
{
    return QStringLiteral("list:") + QString::number(listId);
}

QCoro::Task<Json> listPost(SessionLink *session, QString routeKey, Json body)
{
    // The session is used only here, before the request is awaited, so it need not outlive the
    // request. A null session gives the same empty address as an unknown route.
    const QString url = session ? session->route(routeKey).value_or(QString()) : QString();
    PostOptions options;
    options.body = std::move(body);
    auto request = post(url, std::move(options));
    co_return co_await std::move(request);
}

QCoro::Task<std::vector<PublicList>> fetchMyLists(SessionLink *session)
{
    // The fetcher is handed to the cache and may run when the session is already gone. The
    // QPointer then reads as null, which listPost accepts.
    QPointer<SessionLink> link(session);
    std::function<QCoro::Task<std::vector<PublicList>>()> fetcher = [link]() -> QCoro::Task<std::vector<PublicList>> {
        // link is read before the first suspension and not after it, so the coroutine doesn't
        // depend on the lambda's capture while it waits.
        auto request = listPost(link.data(), QStringLiteral("user-lists"), Json::object());
        const Json answer = co_await std::move(request);
        co_return readPublicLists(answer);
    };
    auto task = QueryCache::fetch<std::vector<PublicList>>(myListsKey, std::move(fetcher));
    co_return co_await std::move(task);
}

void invalidateLists(std::optional<qint64> listId)
{
    const QString one = listId ? listKey(*listId) : QString();
    QueryCache::invalidate([&](const QString &key) {
        // Public lists match by prefix, which covers every variant of that key, but a single list
        // must match exactly: for id 7 "list:7" is dropped and "list:70" stays.
        return key == myListsKey || key.startsWith(QLatin1String("public-lists")) || (listId && key == one);
    });
}

QCoro::Task<std::optional<qint64>> toggleSaveList(SessionLink *session, qint64 listId, bool isSaved)
{
    if (!session || !session->isLoggedIn()) {
        toast().show(QStringLiteral("برای ذخیره لیست ابتدا وارد شوید"));
        co_return std::nullopt;
    }
    // isSaved is the state before the toggle, so true asks for the removal.
    const QString route = isSaved ? QStringLiteral("unsave-public-list") : QStringLiteral("save-public-list");
    Json answer;
    // A failed request ends in a toast and no value. The cache is left alone then, since no answer
    // was read.
    try {
        auto request = listPost(session, route, Json{{"list_id", listId}});
        answer = co_await std::move(request);
    } catch (...) {
        toast().show(errorMessage(std::current_exception()));
        co_return std::nullopt;
    }
    const ActionAnswer outcome = readAction(answer, QStringLiteral("انجام شد"));
    toast().show(outcome.toast);
    // Comes before the refusal check, so a refused toggle drops the cached entries too;
    // ListFormState::save drops them only after success.
    invalidateLists(listId);
    if (outcome.refused)
        co_return std::nullopt;
    // An accepted answer without a readable count gives 0, not null, because null tells the caller
    // that nothing changed.
    co_return integer(field(answer, "save_count")).value_or(0);
}

} // namespace velmora
