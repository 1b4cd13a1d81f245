/*
 * Backs the downloads page: it puts a filtering model over the manager's list, derives counts and
 * texts from that list, and turns the page's buttons into manager calls. Changes flow one way,
 * from manager and list model through signals into this object's properties, while actions go back
 * by download id and look the item up again. Actions that wait for a dialog, the network or the
 * system run as coroutines, and these must expect that the page or the item has disappeared when
 * they continue. Resuming has two paths: an item whose link expired first gets a new address, any
 * other goes straight to the manager.
 */
#include "downloads/downloadspagestate.h"

#include "core/base/applog.h"
#include "core/base/tasks.h"
#include "core/boot/seams.h"
#include "core/json/coercion.h"
#include "core/links/linkgrouping.h"
#include "core/net/request.h"
#include "core/system/native.h"
#include "downloads/downloadformat.h"
#include "downloads/downloadlistmodel.h"
#include "downloads/downloadmanager.h"
#include "downloads/downloads_p.h"
#include "state/prefs.h"
#include "ui/dialogservice.h"
#include "ui/toastcontroller.h"

namespace velmora {

namespace {

const QString goneText = QStringLiteral("این لینک دیگر در سایت نیست یا نیاز به اشتراک دارد");
const QString failedText = QStringLiteral("گرفتن لینک تازه ممکن نشد");
const QString postSingle = QStringLiteral("post-single");
const QString folderNotOpened = QStringLiteral(
    "پوشه دانلودها باز نشد؛ برنامه‌ای برای نمایش پوشه‌ها پیدا "
    "نشد");
const QString fileNotShown = QStringLiteral(
    "نمایش فایل در پوشه ممکن نشد؛ برنامه‌ای برای نمایش پوشه‌ها "
    "پیدا "
    "نشد");

// Queued items count as running, so pauseAll also holds back those that have not started yet.
bool isRunning(DownloadStatus s)
{
    return s == DownloadStatus::Queued || s == DownloadStatus::Downloading;
}

// Failed items count as stopped, so resumeAll tries them again along with the paused ones.
bool isStopped(DownloadStatus s)
{
    return s == DownloadStatus::Paused || s == DownloadStatus::Failed;
}

} // namespace

// The arguments are taken by value because they must last across the request. The shared pointer
// keeps the item usable even if the manager drops it meanwhile.
QCoro::Task<bool> refreshExpiredDownload(RouteMap routes, std::shared_ptr<DownloadItem> item)
{
    if (!item)
        co_return false;
    try {
        const QString url = withQuery(routes.value(postSingle).value_or(QString()),
                                      {{QStringLiteral("id"), QString::number(item->postId)}});
        PostOptions options;
        options.body = Json::object();
        auto request = post(url, std::move(options));
        const Json answer = co_await std::move(request);

        const std::vector<const Json *> posts = objList(field(answer, "posts"));
        const Json &stored = field(item->meta, "locator");
        std::optional<LinkItem> link;
        // Only the first post of the answer is searched. An empty answer, a download without a
        // stored locator and a locator that matches nothing all leave the link unset and end in
        // the same "gone" toast below.
        if (!posts.empty() && stored.is_object()) {
            if (const auto locator = LinkLocator::fromJson(stored))
                link = findLinkByLocator(*posts.front(), *locator);
        }
        // Only an address the manager takes counts as a new link.
        if (!link || !link->link || !downloadnames::isDownloadUrl(*link->link)) {
            toast().show(goneText);
            co_return false;
        }
        DownloadManager *manager = DownloadManager::instance();
        // Compares the object and not just the id, so a different item now held under the same id
        // is left alone too. This way out shows no toast.
        if (manager->item(item->id) != item) {
            // Removed while the title was fetched: nothing left to resume.
            co_return false;
        }
        // The new address has to be in place before the item is resumed, or it would start again
        // with the expired one.
        manager->setUrl(item->id, *link->link, link->subtitleLink);
        manager->resume(item->id);
        co_return true;
    } catch (...) {
        AppLog::write(QStringLiteral("expired link refresh failed: ") + errorMessage(std::current_exception()));
        toast().show(failedText);
    }
    co_return false;
}

QString downloadShownTitle(const DownloadItem &item)
{
    const Json &names = field(item.meta, "names");
    const QString movieName = str(field(names, "movieName")).value_or(QString());
    const QString shortTitle = str(field(names, "shortTitle")).value_or(QString());
    const QString postTitle = str(field(names, "postTitle")).value_or(QString());
    // With no name kept there is nothing for the title setting to choose from, so the title given
    // at the start stands.
    if (movieName.isEmpty() && shortTitle.isEmpty() && postTitle.isEmpty())
        return item.title;
    // Note the argument order: the post title comes before the short title, unlike the reads
    // above. The choice is made anew on each call, so it follows the setting as it is now.
    const QString chosen = Prefs::instance()->titleOfPost(movieName, postTitle, shortTitle);
    return chosen.isEmpty() ? item.title : chosen;
}

PlayRequest downloadPlayRequest(const DownloadItem &item)
{
    const Json &storedLocator = field(item.meta, "locator");
    std::optional<LinkLocator> locator;
    // A stored value that is not an object and one that fromJson rejects both leave the locator
    // unset, and the fallback below then applies.
    if (storedLocator.is_object())
        locator = LinkLocator::fromJson(storedLocator);
    PlayItem entry;
    entry.url = item.filePath;
    entry.subtitleUrl = item.subtitlePath;
    entry.label = item.label;
    // Falling back to the item's id gives downloads without a stored key separate playback
    // positions.
    entry.positionKey = str(field(item.meta, "positionKey")).value_or(item.id);
    entry.locator = locator.value_or(trailerLocator());
    PlayRequest request;
    request.postId = item.postId;
    request.title = downloadShownTitle(item);
    request.thumbnail = item.thumbnail;
    request.items = {entry};
    request.index = 0;
    request.history = true;
    return request;
}

// The session is consulted at each call, not when this default is set up. Without a session or
// without the route the map stays empty.
std::function<RouteMap()> DownloadsPageState::routes = [] {
    RouteMap map;
    if (sessionLink) {
        if (const auto url = sessionLink->route(postSingle))
            map.insert(postSingle, *url);
    }
    return map;
};

// model_ is taken from manager_, so the initialisers rely on manager_ being declared first in the
// class.
DownloadsPageState::DownloadsPageState(QObject *parent)
    : QObject(parent), manager_(DownloadManager::instance()), model_(manager_->model()),
      rows_(new DownloadFilterModel(this))
{
    rows_->setSourceModel(model_);
    // The status of a row decides its filter: check again on every change.
    rows_->setDynamicSortFilter(true);
    // The four signals are merged into one because most of the texts and flags here are derived
    // from these counts, some from two at once: activeCount needs both the total and the completed
    // count.
    for (auto signal : {&DownloadListModel::countChanged, &DownloadListModel::runningCountChanged,
                        &DownloadListModel::stoppedCountChanged, &DownloadListModel::completedCountChanged})
        connect(model_, signal, this, &DownloadsPageState::countsChanged);
    // An item whose status moves it in or out of the current filter appears here as an inserted or
    // removed row, so shownCount follows status changes as well.
    connect(rows_, &QAbstractItemModel::rowsInserted, this, &DownloadsPageState::shownCountChanged);
    connect(rows_, &QAbstractItemModel::rowsRemoved, this, &DownloadsPageState::shownCountChanged);
    connect(rows_, &QAbstractItemModel::modelReset, this, &DownloadsPageState::shownCountChanged);
    connect(rows_, &QAbstractItemModel::layoutChanged, this, &DownloadsPageState::shownCountChanged);
    connect(manager_, &DownloadManager::loadingChanged, this, &DownloadsPageState::loadingChanged);
    // The four counts change one after another and, while a long list is
    // read, with every batch: the filter's labels follow once a turn, and
    // while the list is read at most every 300 ms after its first counts.
    filtersLater_ = new QTimer(this);
    filtersLater_->setSingleShot(true);
    connect(filtersLater_, &QTimer::timeout, this, &DownloadsPageState::filtersChanged);
    connect(this, &DownloadsPageState::countsChanged, this, [this] {
        // Changes that arrive while the timer runs are absorbed: filters() reads the counts when
        // it is called, so the one pending signal covers them all.
        if (filtersLater_->isActive())
            return;
        // While the list is read, the first change finds the flag false and waits 0 ms, which
        // means the next turn of the event loop; it sets the flag, so the following change waits
        // 300 ms. Outside loading the wait is always 0.
        const bool throttled = manager_->isLoading() && filtersShownWhileLoading_;
        filtersShownWhileLoading_ = manager_->isLoading();
        filtersLater_->start(throttled ? 300 : 0);
    });
    // Both the start and the end of loading reset the flag. At the end a pending 300 ms wait is
    // restarted with 0, so the final counts are not held back.
    connect(manager_, &DownloadManager::loadingChanged, this, [this] {
        filtersShownWhileLoading_ = false;
        if (!manager_->isLoading() && filtersLater_->isActive())
            filtersLater_->start(0);
    });
}

void DownloadsPageState::setFilter(Filter filter)
{
    if (filter == filter_)
        return;
    filter_ = filter;
    // The model is switched before the signals go out, so a listener that reads rows or shownCount
    // in response already gets the new filter's result.
    rows_->setFilter(filter);
    emit filterChanged();
    emit shownCountChanged();
}

void DownloadsPageState::setShowSettings(bool show)
{
    if (show == showSettings_)
        return;
    showSettings_ = show;
    emit showSettingsChanged();
}

int DownloadsPageState::count() const
{
    return model_->count();
}

// Paused and failed items are included: with 7 items of which 2 are completed this gives 5.
int DownloadsPageState::activeCount() const
{
    return model_->count() - model_->completedCount();
}

int DownloadsPageState::doneCount() const
{
    return model_->completedCount();
}

bool DownloadsPageState::canPauseAll() const
{
    return model_->runningCount() > 0;
}

bool DownloadsPageState::canResumeAll() const
{
    return model_->stoppedCount() > 0;
}

QString DownloadsPageState::subtitle() const
{
    return count() == 0 ? QString() : QString::number(count()) + QStringLiteral(" فایل");
}

// The values are the Filter enumerators, so a chosen value can be passed back as the filter. With
// 7 items, 2 of them completed, the labels end in (7), (5) and (2).
QVariantList DownloadsPageState::filters() const
{
    const auto label = [](const char *name, int n) {
        return QString::fromUtf8(name) + QStringLiteral(" (") + QString::number(n) + u')';
    };
    return {downloads::choice(label("همه", count()), All), downloads::choice(label("در جریان", activeCount()), Active),
            downloads::choice(label("تمام‌شده", doneCount()), Done)};
}

int DownloadsPageState::shownCount() const
{
    return rows_->rowCount();
}

bool DownloadsPageState::loading() const
{
    return manager_->isLoading();
}

// Tells an empty list from a filter that matches nothing. It returns a text even when rows are
// shown, so the caller decides whether to display it.
QString DownloadsPageState::emptyText() const
{
    if (count() == 0)
        return QStringLiteral(
            "هنوز چیزی دانلود نکرده‌اید\nاز صفحه هر فیلم یا سریال، دکمه دانلود را بزنید و «دانلود "
            "منیجر داخلی» را انتخاب کنید.");
    return QStringLiteral("موردی در این بخش نیست");
}

bool DownloadsPageState::play(const QString &id) const
{
    const auto item = manager_->item(id);
    // Without an installed play handler the request is not even built, and false tells the caller
    // that nothing was started.
    if (!item || !MediaActions::onPlay)
        return false;
    return MediaActions::play(downloadPlayRequest(*item));
}

void DownloadsPageState::pause(const QString &id)
{
    manager_->pause(id);
}

void DownloadsPageState::resume(const QString &id)
{
    spawn(resumeItem(id));
}

void DownloadsPageState::reveal(const QString &id)
{
    spawn(revealItem(id));
}

// The id is a copy because the caller's reference may be gone once the coroutine has been
// suspended. An unknown id ends quietly, without a toast.
QCoro::Task<> DownloadsPageState::revealItem(QString id)
{
    if (!manager_->item(id))
        co_return;
    auto showing = manager_->showInFolder(id);
    // Nothing after the wait uses a member, so the toast still works if the page was closed
    // meanwhile.
    if (!co_await std::move(showing))
        toast().show(fileNotShown);
}

QCoro::Task<> DownloadsPageState::openDownloadFolder()
{
    auto opening = manager_->openFolder();
    if (!co_await std::move(opening))
        toast().show(folderNotOpened);
}

void DownloadsPageState::remove(const QString &id)
{
    spawn(removeItem(id));
}

void DownloadsPageState::pauseAll()
{
    // A copy: pausing changes the list's items as it goes.
    const auto items = manager_->items();
    for (const auto &item : items) {
        if (isRunning(item->status))
            manager_->pause(item->id);
    }
}

void DownloadsPageState::resumeAll()
{
    const auto items = manager_->items();
    for (const auto &item : items) {
        // Goes through resume() and not straight to the manager, so that expired items fetch a new
        // link first. Each item gets its own coroutine, and none waits for the one before it.
        if (isStopped(item->status))
            resume(item->id);
    }
}

void DownloadsPageState::openFolder()
{
    spawn(openDownloadFolder());
}

QCoro::Task<> DownloadsPageState::resumeItem(QString id)
{
    const auto item = manager_->item(id);
    if (!item)
        co_return;
    if (item->error != DownloadException::expired) {
        manager_->resume(id);
        co_return;
    }
    // One refresh per item at a time: a second tap waits for nothing.
    if (refreshing_.contains(id))
        co_return;
    refreshing_.insert(id);
    QPointer<DownloadsPageState> self(this);
    // routes can be replaced from outside, and calling an empty std::function would throw, so an
    // unset one counts as an empty map.
    auto refreshing = refreshExpiredDownload(routes ? routes() : RouteMap(), item);
    co_await std::move(refreshing);
    // The id is released whether or not the refresh succeeded, so a failed one can be tried again.
    if (self)
        self->refreshing_.remove(id);
}

QCoro::Task<> DownloadsPageState::removeItem(QString id)
{
    const auto item = manager_->item(id);
    if (!item)
        co_return;
    QPointer<DownloadsPageState> self(this);
    auto asking = DialogService::instance()->form(
        QUrl(QStringLiteral("qrc:/Velmora/Downloads/RemoveDownloadDialog.qml")),
        {{QStringLiteral("itemTitle"), item->title}, {QStringLiteral("fileName"), ltrRun(item->fileName)}});
    const std::optional<QVariantMap> answer = co_await std::move(asking);
    // An answer without this key is treated like a closed dialog, and nothing is removed. A key
    // that is present but false still removes the item, only with the flag for deleting files off.
    if (!answer || !answer->contains(QStringLiteral("deleteFiles")))
        co_return;
    // The manager outlives the page: the removal goes on without it.
    DownloadManager::instance()->removeItem(id, answer->value(QStringLiteral("deleteFiles")).toBool());
}

} // namespace velmora
