#pragma once

#include "core/boot/seams.h"
#include "core/query/pagedlist.h"
#include "core/query/querybuilder.h"
#include "pages/browse/browse.h"
#include "pages/browse/browsestate.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace velmora {

// Makes the states of the browse group's pages for their views, each owned by
// the view that asks (destroyed with it, its requests dropped with it).
class BrowsePages : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The choices of the filter bar's segmented control and fixed selects.
    Q_PROPERTY(QVariantList subOrDubChoices READ subOrDubChoices CONSTANT)
    Q_PROPERTY(QVariantList sortChoices READ sortChoices CONSTANT)
    Q_PROPERTY(QVariantList imdbRateChoices READ imdbRateChoices CONSTANT)

public:
    using QObject::QObject;

    static QVariantList subOrDubChoices();
    static QVariantList sortChoices();
    static QVariantList imdbRateChoices();

    // A browse page over the route's parameters (a map of texts).
    Q_INVOKABLE velmora::BrowsePageState *browse(QObject *owner, const QString &title, const QVariantMap &params,
                                                 bool showFilters) const;
    Q_INVOKABLE velmora::WatchlistState *watchlist(QObject *owner) const;
};

// The recent searches page: the texts shown, read once, and what each chip
// and "حذف همه" do to the stored history.
class SearchHistoryState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList items READ items NOTIFY itemsChanged)

public:
    explicit SearchHistoryState(QObject *parent = nullptr);

    QStringList items() const { return items_; }

    // "حذف همه": the store key goes, the page shows the empty state.
    Q_INVOKABLE void clear();
    // The remove half of a chip: only that exact text goes.
    Q_INVOKABLE void remove(const QString &text);
    // A chip's tap: the text moves to the front of the history; returns the
    // search's location ("/search?s=…").
    Q_INVOKABLE QString open(const QString &text);

signals:
    void itemsChanged();

private:
    QStringList items_;
};

// The categories of "categories-list" through the query cache ("categories",
// one day), as the tiles show them.
class CategoriesState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmora::QueryBuilder *query READ query CONSTANT)
    // One map per tile: title, subtitle, link.
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY tilesChanged)

public:
    explicit CategoriesState(QObject *parent = nullptr);
    CategoriesState(SessionLink *session, QObject *parent = nullptr);

    QueryBuilder *query() const { return query_; }
    QVariantList tiles() const;

    static constexpr std::chrono::seconds maxAge{86400};

signals:
    void tilesChanged();

private:
    QueryBuilder *query_ = nullptr;
};

// The collections page's paged list of collections (30 a page). As a model
// the list has one role per field a card shows, the keys of card():
// "collectionId", "name", "count" and "thumbnail".
class CollectionsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmora::PagedList *list READ list CONSTANT)

public:
    explicit CollectionsState(QObject *parent = nullptr);
    CollectionsState(SessionLink *session, QObject *parent = nullptr);

    PagedList *list() const { return list_; }
    // The card of item i: collectionId, name, count, thumbnail.
    Q_INVOKABLE QVariantMap card(int index) const;
    // A scroll that ends near the bottom: asks for the next page, and asks
    // again for a later page that failed (a failed first page waits for its
    // retry button).
    Q_INVOKABLE void scrolledNearEnd();

private:
    PagedList *list_ = nullptr;
};

} // namespace velmora
