#pragma once

#include "core/base/json.h"

#include <QAbstractListModel>
#include <QCoroTask>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace velmora {

// One page of a paged list: its items (raw JSON objects; a post list holds
// the posts' objects), whether another page may follow, and the number of
// items the server reports for the whole list.
struct PageResult
{
    bool hasMore = false;
    std::vector<Json> items;
    std::optional<qint64> total;
};

// A list that loads page after page (pages count from 1). Every reset raises
// the generation, and an answer of an earlier generation is dropped.
//
// Each state flag notifies on its own signal, emitted only when its value
// changed; changed() follows every step that may have changed any of them.
// As a model it has the raw roles "item" and "itemId"; typed lists (PostList)
// replace them with one role per field.
class PagedList : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The last total the server reported; undefined while none is known.
    Q_PROPERTY(QVariant total READ totalValue NOTIFY totalChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY hasMoreChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)
    // The text to show for the last failure (errorMessage); empty without one.
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
    Q_PROPERTY(bool initialLoading READ initialLoading NOTIFY initialLoadingChanged)
    Q_PROPERTY(int page READ page NOTIFY pageChanged)
    Q_PROPERTY(int generation READ generation NOTIFY generationChanged)

public:
    enum Role { ItemRole = Qt::UserRole + 1, ItemIdRole };

    using FetchPage = std::function<QCoro::Task<PageResult>(int page)>;

    // Requests nothing; the owner calls loadMore for the first page.
    explicit PagedList(FetchPage fetchPage, QObject *parent = nullptr);

    void setFetchPage(FetchPage fetchPage) { fetchPage_ = std::move(fetchPage); }

    const std::vector<Json> &items() const { return items_; }
    int count() const { return int(items_.size()); }
    std::optional<qint64> total() const { return total_; }
    bool loading() const { return loading_; }
    bool hasMore() const { return hasMore_; }
    // The failure of the last page request, null when it succeeded.
    std::exception_ptr error() const { return error_; }
    bool hasError() const { return bool(error_); }
    QString errorText() const;
    bool initialLoading() const { return loading_ && items_.empty(); }
    int page() const { return page_; }
    int generation() const { return generation_; }

    // Loads the next page; nothing while a request runs or when no page
    // follows. A failure is kept in error() and the same page is asked for
    // next time.
    QCoro::Task<> loadMore();
    // Empties the list (loading included) and loads the first page again.
    QCoro::Task<> reset();
    // Removes the items that pass; a known total goes down by as many.
    void removeWhere(const std::function<bool(const Json &item)> &test);
    // Lets the function change the items in place; the rows of those it
    // reports changed (returns true for) announce it.
    void updateWhere(const std::function<bool(Json &item)> &update);

    // For views: start a load or a reset without waiting for it.
    Q_INVOKABLE void requestMore();
    Q_INVOKABLE void requestReset();
    // The next page as a scroll nears the end: like requestMore, but nothing
    // while the last request failed, so that a failure stays on screen (with
    // its retry control, which calls requestMore) instead of being asked
    // for again by every change of the page's size.
    Q_INVOKABLE void requestNext();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void changed();
    void countChanged();
    void totalChanged();
    void loadingChanged();
    void hasMoreChanged();
    void errorChanged();
    void initialLoadingChanged();
    void pageChanged();
    void generationChanged();

private:
    // The flags as they were before a step, to tell which ones it changed.
    struct Flags
    {
        int count;
        std::optional<qint64> total;
        bool loading;
        bool hasMore;
        std::exception_ptr error;
        bool initialLoading;
        int page;
        int generation;
    };
    Flags flags() const;
    // Emits the signal of every flag that differs from `before`, then changed().
    void notify(const Flags &before);
    QVariant totalValue() const { return total_ ? QVariant(*total_) : QVariant(); }

    FetchPage fetchPage_;
    std::vector<Json> items_;
    std::optional<qint64> total_;
    bool loading_ = false;
    bool hasMore_ = true;
    std::exception_ptr error_;
    int page_ = 0;
    int generation_ = 0;
};

} // namespace velmora
