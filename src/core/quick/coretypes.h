#pragma once

// The core's types in the QML module Velmora.Core. The classes live in the
// plain core (which knows nothing of QML); each is declared here under its
// QML name with QML_FOREIGN. A core type that views need joins here.

#include "core/links/linkenums.h"
#include "core/links/mediaactions.h"
#include "core/query/pagedlist.h"
#include "core/query/postlist.h"
#include "core/query/querybuilder.h"

#include <QJSEngine>
#include <QObject>
#include <QtQml/qqml.h>

class QQmlEngine;

namespace velmora::qml {

// A page's query (state: QueryBuilder.AsyncLoading, AsyncData, AsyncError;
// data; refetch()). Made by the page's state, never in QML.
struct QueryBuilderForeign
{
    Q_GADGET
    QML_FOREIGN(velmora::QueryBuilder)
    QML_NAMED_ELEMENT(QueryBuilder)
    QML_UNCREATABLE("made by the page that owns the query")
};

// A paged list model (count, total, loading, hasMore, requestMore() …).
// Made by the page's state, never in QML.
struct PagedListForeign
{
    Q_GADGET
    QML_FOREIGN(velmora::PagedList)
    QML_NAMED_ELEMENT(PagedList)
    QML_UNCREATABLE("made by the page that owns the list")
};

// A paged list of posts with the roles of PostRoles (postId, postTitle …).
struct PostListForeign
{
    Q_GADGET
    QML_FOREIGN(velmora::PostList)
    QML_NAMED_ELEMENT(PostList)
    QML_UNCREATABLE("made by the page that owns the list")
};

// The roles of post lists: PostRoles.PostId … PostRoles.InWatchlist.
namespace PostRolesForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(velmora::postroles)
QML_NAMED_ELEMENT(PostRoles)
} // namespace PostRolesForeign

// The media hooks' counters: MediaActions.activeDownloads, playerClosed.
struct MediaActionsForeign
{
    Q_GADGET
    QML_FOREIGN(velmora::MediaActions)
    QML_NAMED_ELEMENT(MediaActions)
    QML_SINGLETON

public:
    static velmora::MediaActions *create(QQmlEngine *, QJSEngine *)
    {
        auto *actions = velmora::MediaActions::instance();
        QJSEngine::setObjectOwnership(actions, QJSEngine::CppOwnership);
        return actions;
    }
};

// The links panel's enumerations: Links.subtitled … Links.vip.
namespace LinksForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(velmora::linkenums)
QML_NAMED_ELEMENT(Links)
} // namespace LinksForeign

} // namespace velmora::qml
