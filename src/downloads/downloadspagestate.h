#pragma once

#include "core/boot/appsettings.h"
#include "core/links/mediaactions.h"
#include "downloads/downloadfiltermodel.h"
#include "downloads/downloaditem.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace velmora {

class DownloadListModel;
class DownloadManager;

// Fetches the item's title again ("post-single" with its post id), finds the
// same link through the locator kept with the download, and hands the new
// addresses to the manager, which resumes the item. True only when the
// manager took a new link; otherwise false after one toast: the link is gone
// (or is not an http(s) address) or fetching failed.
QCoro::Task<bool> refreshExpiredDownload(RouteMap routes, std::shared_ptr<DownloadItem> item);

// The title a download's row shows: the name the title setting asks for
// among the names kept with the download, else the title it was added with.
QString downloadShownTitle(const DownloadItem &item);

// The player's request for a finished download: the file and its subtitle,
// the locator and position key kept with it (else the group "original"
// without a quality, and the item's id), with history; titled as its row.
PlayRequest downloadPlayRequest(const DownloadItem &item);

// The state of the downloads page: the filter and the settings toggle, the
// counts and texts it shows, and the actions of its rows and head.
class DownloadsPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Filter filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(bool showSettings READ showSettings WRITE setShowSettings NOTIFY showSettingsChanged)
    Q_PROPERTY(velmora::DownloadFilterModel *rows READ rows CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY countsChanged)
    Q_PROPERTY(int activeCount READ activeCount NOTIFY countsChanged)
    Q_PROPERTY(int doneCount READ doneCount NOTIFY countsChanged)
    Q_PROPERTY(bool canPauseAll READ canPauseAll NOTIFY countsChanged)
    Q_PROPERTY(bool canResumeAll READ canResumeAll NOTIFY countsChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY countsChanged)
    // Notified at most once a turn of the event loop (and every 300 ms while
    // the list is being read): a new list remakes the filter's segments.
    Q_PROPERTY(QVariantList filters READ filters NOTIFY filtersChanged)
    Q_PROPERTY(int shownCount READ shownCount NOTIFY shownCountChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY countsChanged)
    // The list is still being read: no "empty" text meanwhile.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    // all: every item; active: every item not completed; done: the completed ones.
    enum Filter { All, Active, Done };
    Q_ENUM(Filter)

    explicit DownloadsPageState(QObject *parent = nullptr);

    Filter filter() const { return filter_; }
    void setFilter(Filter filter);
    bool showSettings() const { return showSettings_; }
    void setShowSettings(bool show);
    DownloadFilterModel *rows() const { return rows_; }

    int count() const;
    int activeCount() const;
    int doneCount() const;
    bool canPauseAll() const;
    bool canResumeAll() const;
    // The number of items and " فایل"; empty for an empty list.
    QString subtitle() const;
    // The filter's choices: "همه (n)", "در جریان (n)", "تمام‌شده (n)".
    QVariantList filters() const;
    int shownCount() const;
    bool loading() const;
    // The two-line text of an empty list, else "موردی در این بخش نیست".
    QString emptyText() const;

    // The row's actions, by the download's id.
    Q_INVOKABLE bool play(const QString &id) const;
    Q_INVOKABLE void pause(const QString &id);
    Q_INVOKABLE void resume(const QString &id);
    Q_INVOKABLE void reveal(const QString &id);
    Q_INVOKABLE void remove(const QString &id);
    // The head's actions.
    Q_INVOKABLE void pauseAll();
    Q_INVOKABLE void resumeAll();
    Q_INVOKABLE void openFolder();
    Q_INVOKABLE void toggleSettings() { setShowSettings(!showSettings_); }

    // An expired item fetches a new link first (once at a time); any other
    // is queued again.
    QCoro::Task<> resumeItem(QString id);
    // Asks whether to remove the item from the list only or with its files.
    QCoro::Task<> removeItem(QString id);
    // Show the file or open the folder; a toast when no file manager took it.
    QCoro::Task<> revealItem(QString id);
    QCoro::Task<> openDownloadFolder();

    // The route map the expired-link refresh uses; by default the session's
    // "post-single" route. Tests put another in.
    static std::function<RouteMap()> routes;

signals:
    void filterChanged();
    void showSettingsChanged();
    void countsChanged();
    void filtersChanged();
    void shownCountChanged();
    void loadingChanged();

private:
    DownloadManager *manager_ = nullptr;
    DownloadListModel *model_ = nullptr;
    DownloadFilterModel *rows_ = nullptr;
    Filter filter_ = All;
    bool showSettings_ = false;
    QSet<QString> refreshing_;
    QTimer *filtersLater_ = nullptr;
    bool filtersShownWhileLoading_ = false;
};

} // namespace velmora
