#pragma once

#include "core/base/json.h"
#include "core/query/pagedlist.h"
#include "core/query/querybuilder.h"
#include "ui/listsservice.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

// The time constants of the lists pages; tests shrink them.
struct ListTiming
{
    // The add panel searches this long after the last keystroke.
    static inline int searchDelayMs = 400;
};

// One page of "all-public-lists" or "saved-public-lists": {"page", "per_page":
// 24}; another page follows while page < "total_pages" (1 when absent). The
// items are the lists in the service's keys (publicListToJson).
QCoro::Task<PageResult> fetchListsPage(SessionLink *session, QString routeKey, int page);

// The line under a list page's title: the count and " عنوان", then
// " · ساخته " and the owner when the answer names one (even an empty one),
// then " · ", the save count and " ذخیره" when it is above 0.
QString listHeaderLine(qint64 count, const std::optional<QString> &owner, qint64 saveCount);

// A pager of lists for the lists grid: one role, "list", the list as a map of
// publicListToMap (and "itemId").
class PublicListPager : public PagedList
{
    Q_OBJECT

public:
    enum Role { ListRole = ItemIdRole + 1 };
    using PagedList::PagedList;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

// The saved lists among those a pager has loaded.
class SavedListsFilter : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override;
};

// The public lists of the lists page, or the saved ones: two pagers (the
// public one asks for its first page on start, the saved one only when the
// saved view opens), save toggles patching both, and a reload of both after
// every sign-in or sign-out. Without the "saved-public-lists" route the saved
// view shows the loaded public lists that are saved, without paging.
class PublicListsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool savedOnly READ savedOnly WRITE setSavedOnly NOTIFY changed)
    Q_PROPERTY(View view READ view NOTIFY changed)
    // The lists the grid shows: a model with the role "list" (null for the
    // sign-in prompt); its rows come and go as pages arrive.
    Q_PROPERTY(QAbstractItemModel *model READ model NOTIFY modelChanged)
    Q_PROPERTY(int shownCount READ shownCount NOTIFY changed)
    // The shown pager's first page is loading, or failed.
    Q_PROPERTY(bool initialLoading READ initialLoading NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(bool pages READ pages NOTIFY changed)

public:
    enum View {
        PublicView, // the public pager (also the saved view without its route)
        SavedView, // the saved pager
        SavedSignedOut, // the saved view for a guest: the sign-in prompt
    };
    Q_ENUM(View)

    explicit PublicListsState(QObject *parent = nullptr);

    bool savedOnly() const { return savedOnly_; }
    void setSavedOnly(bool savedOnly);
    View view() const;
    QAbstractItemModel *model() const;
    int shownCount() const;
    // The shown lists as maps, in order.
    QVariantList shown() const;
    bool initialLoading() const;
    bool failed() const;
    QString emptyText() const;
    // The grid asks for more pages (public mode, or the saved view with its route).
    bool pages() const;

    PagedList *publicPager() const { return public_.get(); }
    PagedList *savedPager() const { return saved_.get(); }
    bool hasSavedRoute() const;

    // Loads the first public page, and the saved lists in saved mode.
    Q_INVOKABLE void start();
    // The grid nears its end; after a failed page only a scroll asks again.
    Q_INVOKABLE void loadMore(bool scrolled = false);
    Q_INVOKABLE void retry();
    Q_INVOKABLE void toggle(qint64 listId);
    QCoro::Task<> toggleList(qint64 listId);

signals:
    void changed();
    void modelChanged();

private:
    void reloadSaved();
    void onSession();
    const PagedList *pagerShown() const;

    std::unique_ptr<PublicListPager> public_;
    std::unique_ptr<PublicListPager> saved_;
    std::unique_ptr<SavedListsFilter> savedAmongPublic_;
    QAbstractItemModel *shownModel_ = nullptr;
    bool savedOnly_ = false;
    bool started_ = false;
    bool signedIn_ = false;
    std::optional<int> seenAuthVersion_;
    QSet<qint64> toggling_;
};

// The signed-in user's own lists: "my-lists" of the query cache (a stored
// value younger than 60 s is shown without a request), fetched again with
// the spinner after every refetch and sign-in change; deleting a list after
// a confirmation.
class MyListsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(Status status READ status NOTIFY changed)
    Q_PROPERTY(QVariantList lists READ lists NOTIFY changed)

public:
    enum Status { Loading, Failed, Ready };
    Q_ENUM(Status)

    explicit MyListsState(QObject *parent = nullptr);

    bool signedIn() const;
    Status status() const { return status_; }
    QVariantList lists() const;

    Q_INVOKABLE void start();
    Q_INVOKABLE void refetch();
    // Asks "لیست «title» حذف شود؟" and deletes the list when confirmed.
    Q_INVOKABLE void remove(qint64 listId, const QString &title);
    QCoro::Task<> removeList(qint64 listId, QString title);
    QCoro::Task<> load(bool force);

signals:
    void changed();

private:
    void onSession();

    Status status_ = Loading;
    std::vector<PublicList> lists_;
    int sequence_ = 0;
    bool started_ = false;
    std::optional<int> seenAuthVersion_;
};

// The page of one list: its answer of "public-list-posts" under "list:" and
// the id (60 s), the owner test, the save button of visitors, the owner's
// removal and add panel. Every reload shows the spinner and builds the list
// view anew.
class ListViewState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double listId READ listIdValue WRITE setListIdValue NOTIFY changed)
    Q_PROPERTY(Status status READ status NOTIFY changed)
    // The refusal's message (or "لیست پیدا نشد").
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString headerLine READ headerLine NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(bool isOwner READ isOwner NOTIFY changed)
    Q_PROPERTY(bool saved READ saved NOTIFY changed)
    // The titles: maps of id, title, shownTitle, thumbnail, imdb.
    Q_PROPERTY(QVariantList posts READ posts NOTIFY changed)
    Q_PROPERTY(QVariantList postIds READ postIds NOTIFY changed)
    Q_PROPERTY(bool editing READ editing WRITE setEditing NOTIFY editingChanged)

public:
    enum Status { Loading, Failed, Refused, Ready };
    Q_ENUM(Status)

    explicit ListViewState(QObject *parent = nullptr);

    // The signed-in user's id; the session's by default (tests replace it).
    static std::function<std::optional<qint64>()> viewerId;

    qint64 listId() const { return listId_; }
    void setListId(qint64 listId);
    double listIdValue() const { return double(listId_); }
    void setListIdValue(double listId) { setListId(qint64(listId)); }
    Status status() const;
    QString message() const;
    QString title() const;
    QString headerLine() const;
    QString description() const;
    bool isOwner() const;
    bool saved() const;
    QVariantList posts() const;
    QVariantList postIds() const;
    bool editing() const { return editing_; }
    void setEditing(bool editing);
    QueryBuilder *query() const { return query_.get(); }

    // Drops "list:<id>" and loads it again, through the spinner.
    Q_INVOKABLE void reload();
    Q_INVOKABLE void toggleSave();
    QCoro::Task<> toggleSaved();
    Q_INVOKABLE void remove(qint64 postId);
    QCoro::Task<> removePost(qint64 postId);

signals:
    void changed();
    void editingChanged();

private:
    void makeQuery();
    const Json &answer() const;
    std::vector<ListPost> readPosts() const;

    qint64 listId_ = 0;
    bool editing_ = false;
    bool saving_ = false;
    std::unique_ptr<QueryBuilder> query_;
};

// The owner's add panel of a list page: a search of the catalogue 400 ms
// after the last keystroke (two characters at least), only the newest
// search's answer shown, and adding a result to the list; changed() asks the
// page to reload.
class AddPanelState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double listId READ listIdValue WRITE setListIdValue NOTIFY listIdChanged)
    Q_PROPERTY(QVariantList existingIds READ existingIds WRITE setExistingIds NOTIFY listIdChanged)
    Q_PROPERTY(QString query READ query NOTIFY searchChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY searchChanged)
    // Maps of id, title, shownTitle, thumbnail, imdb and inList.
    Q_PROPERTY(QVariantList results READ results NOTIFY searchChanged)
    Q_PROPERTY(bool noResults READ noResults NOTIFY searchChanged)

public:
    explicit AddPanelState(QObject *parent = nullptr);

    qint64 listId() const { return listId_; }
    void setListId(qint64 listId);
    double listIdValue() const { return double(listId_); }
    void setListIdValue(double listId) { setListId(qint64(listId)); }
    QVariantList existingIds() const;
    void setExistingIds(const QVariantList &ids);
    QString query() const { return query_; }
    bool loading() const { return loading_; }
    QVariantList results() const;
    bool noResults() const;
    int sequence() const { return sequence_; }

    // Every change of the text: the search runs once the typing pauses.
    Q_INVOKABLE void edit(const QString &text);
    QCoro::Task<> search(QString query);
    Q_INVOKABLE void add(qint64 postId);
    QCoro::Task<> addPost(qint64 postId);

signals:
    void listIdChanged();
    void searchChanged();
    void listChanged();

private:
    qint64 listId_ = 0;
    QSet<qint64> existing_;
    QString query_;
    bool loading_ = false;
    std::vector<ListPost> results_;
    int sequence_ = 0;
    QTimer debounce_;
    QString pending_;
};

} // namespace velmora
