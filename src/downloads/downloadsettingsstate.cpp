/*
 * Feeds the download settings panel and saves the changes made there. The getters read the
 * manager's current settings each time, so this class holds no second copy that could drift. A
 * change copies the whole settings record, alters one field and hands the record to setSettings;
 * the manager's change signal, passed on here, makes bound properties read again. Choosing a
 * folder is the one change that waits for the user, so it guards against a second picker and
 * against this object being gone afterwards. A separate function builds the panel from QML under a
 * given context object.
 */
#include "downloads/downloadsettingsstate.h"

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

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

namespace velmora {

DownloadSettingsState::DownloadSettingsState(QObject *parent) : QObject(parent), manager_(DownloadManager::instance())
{
    connect(manager_, &DownloadManager::settingsChanged, this, &DownloadSettingsState::settingsChanged);
}

QString DownloadSettingsState::folder() const
{
    return manager_->settings().folder;
}

int DownloadSettingsState::maxActive() const
{
    return manager_->settings().maxActive;
}

int DownloadSettingsState::connections() const
{
    return manager_->settings().connections;
}

bool DownloadSettingsState::notify() const
{
    return manager_->settings().notify;
}

QVariantList DownloadSettingsState::maxActiveChoices()
{
    QVariantList out;
    for (int n = 1; n <= 5; ++n)
        out << downloads::choice(QString::number(n) + QStringLiteral(" فایل"), n);
    return out;
}

QVariantList DownloadSettingsState::connectionChoices()
{
    QVariantList out;
    for (int n : {1, 2, 4, 8, 16})
        out << downloads::choice(QString::number(n) + QStringLiteral(" اتصال"), n);
    return out;
}

void DownloadSettingsState::changeFolder()
{
    spawn(pickFolder());
}

QCoro::Task<> DownloadSettingsState::pickFolder()
{
    // One picker at a time.
    if (picking_)
        co_return;
    picking_ = true;
    // This object can be destroyed while the picker is open, so members are touched after the wait
    // only through this pointer.
    QPointer<DownloadSettingsState> self(this);
    auto asking = Native::pickFolder(manager_->settings().folder);
    const std::optional<QString> chosen = co_await std::move(asking);
    // Cleared before the answer is looked at, so a cancelled picker can be opened again.
    if (self)
        self->picking_ = false;
    if (!chosen || chosen->trimmed().isEmpty())
        co_return;
    // Taken from the singleton, not from manager_, because this object may no longer exist here.
    // The settings are read only now, so a change made to another field while the picker was open
    // is kept.
    DownloadManager *manager = DownloadManager::instance();
    DownloadSettings settings = manager->settings();
    settings.folder = *chosen;
    auto saving = manager->setSettings(settings);
    co_await std::move(saving);
    toast().show(QStringLiteral("دانلودهای جدید در این پوشه ذخیره می‌شوند"));
}

void DownloadSettingsState::chooseMaxActive(int value)
{
    if (value == 0)
        return;
    DownloadSettings settings = manager_->settings();
    settings.maxActive = value;
    spawn(manager_->setSettings(settings));
}

void DownloadSettingsState::chooseConnections(int value)
{
    if (value == 0)
        return;
    DownloadSettings settings = manager_->settings();
    settings.connections = value;
    spawn(manager_->setSettings(settings));
}

void DownloadSettingsState::setNotify(bool notify)
{
    DownloadSettings settings = manager_->settings();
    settings.notify = notify;
    spawn(manager_->setSettings(settings));
}

QObject *makeDownloadSettingsPanel(QObject *context)
{
    QQmlEngine *engine = context ? qmlEngine(context) : nullptr;
    if (!engine)
        return nullptr;
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/Velmora/Downloads/DownloadSettingsPanel.qml")));
    // Created in the context object's own QML context, so the panel can resolve the names visible
    // there.
    QObject *panel = component.create(qmlContext(context));
    if (!panel) {
        AppLog::write(QStringLiteral("download settings panel not made: ") + component.errorString());
        return nullptr;
    }
    // The context owns it, also once it has been handed to QML.
    panel->setParent(context);
    QQmlEngine::setObjectOwnership(panel, QQmlEngine::CppOwnership);
    // The QObject parent only governs lifetime; an item is drawn only once it also has a parent
    // item.
    if (auto *item = qobject_cast<QQuickItem *>(panel)) {
        if (auto *holder = qobject_cast<QQuickItem *>(context))
            item->setParentItem(holder);
    }
    return panel;
}

} // namespace velmora
