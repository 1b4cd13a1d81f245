#pragma once

#include "core/base/json.h"
#include "core/base/postid.h"
#include "core/boot/seams.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace velmora {

// One user list as the list routes describe it. Only saveCount and isSaved
// change after reading (the lists page patches them after a save toggle).
struct PublicList
{
    qint64 id = 0;
    QString title;
    std::optional<QString> description;
    qint64 count = 0;
    std::optional<QString> owner;
    QStringList thumbnails;
    qint64 saveCount = 0;
    bool isSaved = false;

    // Throws FormatError when "thumbnails" is there but is not a list, so the
    // answer that holds it fails as a whole.
    static PublicList fromJson(const Json &object);
};

// One title inside a list or a search result.
struct ListPost
{
    PostId id = 0;
    QString title;
    std::optional<QString> faTitle;
    std::optional<QString> thumbnail;
    std::optional<QString> imdb;

    // The Persian title when there is one, whatever title language is chosen.
    QString shownTitle() const { return faTitle.value_or(title); }
    static ListPost fromJson(const Json &object);
};

// A list as the list dialogs and pages carry it in QML: a map of "id",
// "title", "description" and "owner" ("" when absent), "count",
// "thumbnails", "saveCount" and "isSaved".
QVariantMap publicListToMap(const PublicList &list);
PublicList publicListFromMap(const QVariantMap &map);
// The list written back in the service's own keys, so that PublicList::fromJson
// reads it as it was.
Json publicListToJson(const PublicList &list);
// A title as the list pages carry it in QML: a map of "id" (a double, toQmlPostId),
// "title", "shownTitle", "thumbnail" and "imdb" ("" when absent).
QVariantMap listPostToMap(const ListPost &post);

// The "lists" of an answer, in the service's order.
std::vector<PublicList> readPublicLists(const Json &answer);
// The "posts" of an answer, in the service's order.
std::vector<ListPost> readListPosts(const Json &answer);

// Cache keys of the feature.
inline const QString myListsKey = QStringLiteral("my-lists");
QString listKey(qint64 listId);

// A JSON POST of the body to the route of the key (the empty address when the
// service sent no such route, which fails like an unreachable server).
QCoro::Task<Json> listPost(SessionLink *session, QString routeKey, Json body);

// The user's own lists ("user-lists") through the query cache under
// "my-lists": a running fetch is joined, otherwise the service is asked.
QCoro::Task<std::vector<PublicList>> fetchMyLists(SessionLink *session);

// Drops "my-lists", every entry beginning with "public-lists" and, with an
// id, "list:" and the id. Running fetches go on.
void invalidateLists(std::optional<qint64> listId = std::nullopt);

// Saves the list (or unsaves it when it is saved) and gives the new save
// count; null when nothing changed (signed out, refused, failed). Toasts the
// outcome and never throws.
QCoro::Task<std::optional<qint64>> toggleSaveList(SessionLink *session, qint64 listId, bool isSaved);

} // namespace velmora
