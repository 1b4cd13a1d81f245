#pragma once

#include "core/boot/appsettings.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace velmora {

// The settings page's rules: the choices it changes in Prefs, clearing the
// cache and the viewing history, and the about and support rows from the
// server settings. The page keeps no state of its own.
class SettingsPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString appTitle READ appTitle CONSTANT)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(bool hasOptionalUpdate READ hasOptionalUpdate CONSTANT)
    Q_PROPERTY(QString updateLabel READ updateLabel CONSTANT)
    Q_PROPERTY(bool hasSupport READ hasSupport CONSTANT)
    Q_PROPERTY(QString supportTitle READ supportTitle CONSTANT)
    Q_PROPERTY(QVariantList themeChoices READ themeChoices CONSTANT)
    Q_PROPERTY(QVariantList titleChoices READ titleChoices CONSTANT)
    Q_PROPERTY(QVariantList shortcuts READ shortcuts CONSTANT)

public:
    // With the settings of the process's session (none before boot).
    explicit SettingsPageState(QObject *parent = nullptr);
    SettingsPageState(AppSettings settings, QObject *parent);

    // appNameFa, else "ولمورا".
    QString appTitle() const;
    // "نسخه " and the version.
    QString versionText() const;
    bool hasOptionalUpdate() const { return update_.has_value(); }
    // "نصب نسخه " and the offered version, else "بررسی بروزرسانی".
    QString updateLabel() const;
    // A support link is given (non-empty).
    bool hasSupport() const;
    // supportLabel, else "پشتیبانی".
    QString supportTitle() const;
    // {label, value}: "تیره"/"روشن" (Prefs.AppTheme), "فارسی"/"انگلیسی" (Prefs.TitleType).
    static QVariantList themeChoices();
    static QVariantList titleChoices();
    // {keys, action}: the nine shortcuts of the shell and the player.
    static QVariantList shortcuts();

    // A pick of the value already chosen changes nothing.
    Q_INVOKABLE void pickTheme(int theme);
    Q_INVOKABLE void pickTitleType(int type);
    Q_INVOKABLE void toggleRail();

    // Drops the cached answers, the stored "cache:" lists and the image
    // files (in the background); toasts.
    Q_INVOKABLE void clearCache();
    // Asks first; removes the viewing and search history; toasts.
    Q_INVOKABLE void requestClearHistory();
    QCoro::Task<> clearHistory();
    // The stored keys of the viewing and search history.
    static bool isHistoryKey(const QString &key);

    // The update dialog through onShowUpdate; without it a toast, or the
    // offered update's page.
    Q_INVOKABLE void checkUpdate(QObject *context);
    Q_INVOKABLE void openSupport();

    // The download settings panel for the page (downloadSettingsBuilder),
    // made as a child of the holder; null without the hook.
    Q_INVOKABLE QObject *downloadSettings(QQuickItem *holder);

private:
    AppSettings settings_;
    std::optional<OptionalUpdate> update_;
    bool confirming_ = false;
};

} // namespace velmora
