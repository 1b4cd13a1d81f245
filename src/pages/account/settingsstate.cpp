/*
 * Backs the settings page: it turns one copy of the server settings into the texts of the about
 * and support rows, and passes the page's picks on to Prefs. The copy is taken at construction and
 * not refreshed, so what derives from it stays fixed for the object's life. Clearing the cache
 * starts at once, while clearing the history first waits for a confirmation. That wait can outlast
 * the page, so the code after it checks whether the page still exists. The update dialog and the
 * download panel come from hooks that may be unset.
 */
#include "pages/account/settingsstate.h"

#include "core/base/appinfo.h"
#include "core/base/hooks.h"
#include "core/base/tasks.h"
#include "core/net/imagecache.h"
#include "core/query/querycache.h"
#include "core/store/storage.h"
#include "core/system/externalapps.h"
#include "state/prefs.h"
#include "state/session.h"
#include "ui/dialogservice.h"
#include "ui/toastcontroller.h"

#include <QQuickItem>

namespace velmora {

namespace {

QVariantMap choice(const QString &label, int value)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

// A default AppSettings stands in when there is no session, so the constructor needs no null case.
AppSettings sessionSettings()
{
    Session *session = Session::current();
    return session ? session->settings() : AppSettings{};
}

} // namespace

SettingsPageState::SettingsPageState(QObject *parent) : SettingsPageState(sessionSettings(), parent) { }

// update_ is computed from settings_, not from the parameter, which has been moved from by then.
// This relies on settings_ being declared before update_ in the class, because members initialise
// in declaration order.
SettingsPageState::SettingsPageState(AppSettings settings, QObject *parent)
    : QObject(parent), settings_(std::move(settings)), update_(optionalUpdate(settings_))
{ }

QString SettingsPageState::appTitle() const
{
    // An absent name and an empty one fall into the same case here.
    const QString name = settings_.appNameFa.value_or(QString());
    return name.isEmpty() ? QStringLiteral("ولمورا") : name;
}

QString SettingsPageState::versionText() const
{
    return QStringLiteral("نسخه ") + appVersion;
}

QString SettingsPageState::updateLabel() const
{
    return update_ ? QStringLiteral("نصب نسخه ") + update_->version : QStringLiteral("بررسی بروزرسانی");
}

bool SettingsPageState::hasSupport() const
{
    return !settings_.supportTelegram.value_or(QString()).isEmpty();
}

QString SettingsPageState::supportTitle() const
{
    const QString label = settings_.supportLabel.value_or(QString());
    return label.isEmpty() ? QStringLiteral("پشتیبانی") : label;
}

QVariantList SettingsPageState::themeChoices()
{
    return {choice(QStringLiteral("تیره"), int(Prefs::AppTheme::Dark)),
            choice(QStringLiteral("روشن"), int(Prefs::AppTheme::Light))};
}

QVariantList SettingsPageState::titleChoices()
{
    return {choice(QStringLiteral("فارسی"), int(Prefs::TitleType::Fa)),
            choice(QStringLiteral("انگلیسی"), int(Prefs::TitleType::En))};
}

QVariantList SettingsPageState::shortcuts()
{
    // A key combination inside a Persian line is isolated left to right
    // (U+2066 … U+2069), so that it reads as the one alone does ("Ctrl + K"):
    // the arrow, a neutral, would otherwise take the line's direction and
    // come before "Alt".
    static const std::pair<const char *, const char *> table[] = {
        {"Ctrl + K", "جستجو"},
        {"\u2066Alt + ←\u2069 یا دکمه عقب ماوس", "بازگشت"},
        {"Space", "پخش / توقف"},
        {"← / →", "۱۰ ثانیه عقب / جلو (با Shift یک دقیقه)"},
        {"↑ / ↓", "بلندی صدا"},
        {"F یا دابل‌کلیک", "تمام صفحه"},
        {"M", "بی‌صدا"},
        {"N", "قسمت بعد"},
        {"Esc", "خروج از تمام صفحه / بستن پلیر"},
    };
    QVariantList out;
    // The table holds UTF-8 bytes with arrows and Persian text, so both columns are decoded as
    // UTF-8.
    for (const auto &[keys, action] : table)
        out << QVariantMap{{QStringLiteral("keys"), QString::fromUtf8(keys)},
                           {QStringLiteral("action"), QString::fromUtf8(action)}};
    return out;
}

void SettingsPageState::pickTheme(int theme)
{
    // Prefs is asked to toggle, not to set a value, so the comparison is essential: without it,
    // picking the current theme would flip away from it.
    if (theme != int(Prefs::instance()->theme()))
        Prefs::instance()->toggleTheme();
}

void SettingsPageState::pickTitleType(int type)
{
    if (type != int(Prefs::instance()->titleType()))
        Prefs::instance()->toggleTitleType();
}

void SettingsPageState::toggleRail()
{
    Prefs::instance()->toggleRail();
}

void SettingsPageState::clearCache()
{
    QueryCache::clear();
    // The prefix keeps the removal to cache entries; stored keys such as "searchHistory" stay.
    if (storage)
        storage->removeWhere([](const QString &key) { return key.startsWith(QLatin1String("cache:")); });
    // The deletion is only started here, and the toast below doesn't wait for its end.
    spawn(ImageDiskCache::clear());
    toast().show(QStringLiteral("حافظه موقت پاک شد"));
}

bool SettingsPageState::isHistoryKey(const QString &key)
{
    // Two keys must match whole and two by their beginning: "pos:15" and "seenEpisodes_7" match,
    // "searchHistory2" doesn't.
    return key == QLatin1String("userPlayedList") || key.startsWith(QLatin1String("pos:"))
        || key.startsWith(QLatin1String("seenEpisodes_")) || key == QLatin1String("searchHistory");
}

void SettingsPageState::requestClearHistory()
{
    spawn(clearHistory());
}

QCoro::Task<> SettingsPageState::clearHistory()
{
    // One question at a time: a second press while it is open is ignored.
    if (confirming_)
        co_return;
    // Set before the wait, so that a call arriving while the dialog is open meets the check above.
    confirming_ = true;
    QPointer<SettingsPageState> self(this);
    auto asking = DialogService::instance()->confirm(
        QStringLiteral("پاک کردن"), QStringLiteral("سابقه تماشا پاک شود؟"),
        QStringLiteral(
            "سابقه تماشا، موقعیت‌های ذخیره‌شده و علامت قسمت‌های دیده‌شده پاک می‌شود."));
    const bool confirmed = co_await std::move(asking);
    // Reset before the answer is looked at, so a refusal also lets the question be asked again.
    if (self)
        self->confirming_ = false;
    if (!confirmed)
        co_return;
    // The store outlives the page: a confirmed clearing happens either way.
    if (storage)
        storage->removeWhere(&SettingsPageState::isHistoryKey);
    toast().show(QStringLiteral("سابقه تماشا پاک شد"));
}

void SettingsPageState::checkUpdate(QObject *context)
{
    // The hook wins even when no update is known; the page itself stands in for a null context.
    if (onShowUpdate) {
        onShowUpdate(context ? context : this);
        return;
    }
    if (!update_) {
        toast().show(QStringLiteral("بروزرسانی تازه‌ای پیدا نشد"));
        return;
    }
    // The address is a by-value parameter, so the coroutine's frame owns a copy. A capture would
    // live in the temporary lambda, which is gone once this statement ends.
    spawn([](QString url) -> QCoro::Task<> {
        auto opening = openExternal(url);
        co_await std::move(opening);
    }(update_->url));
}

void SettingsPageState::openSupport()
{
    if (!hasSupport())
        return;
    // The hasSupport() check above guarantees that the optional holds a value, so it can be
    // dereferenced.
    spawn([](QString url) -> QCoro::Task<> {
        auto opening = openExternal(url);
        co_await std::move(opening);
    }(*settings_.supportTelegram));
}

QObject *SettingsPageState::downloadSettings(QQuickItem *holder)
{
    if (!downloadSettingsBuilder || !holder)
        return nullptr;
    return downloadSettingsBuilder(holder);
}

} // namespace velmora
