#pragma once

#include "core/query/pagedlist.h"
#include "pages/lists/publiclistpager.h"
#include "pages/lists/savedlistsfilter.h"

#include <QAbstractItemModel>
#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace velmora {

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

} // namespace velmora
