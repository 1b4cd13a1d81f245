#pragma once

#include "core/boot/appsettings.h"
#include "core/links/mediaactions.h"
#include "downloads/downloaditem.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace velmora {

class DownloadManager;

// The state of the download settings panel: the manager's settings and the
// changes the panel makes to them.
class DownloadSettingsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString folder READ folder NOTIFY settingsChanged)
    Q_PROPERTY(int maxActive READ maxActive NOTIFY settingsChanged)
    Q_PROPERTY(int connections READ connections NOTIFY settingsChanged)
    Q_PROPERTY(bool notify READ notify NOTIFY settingsChanged)
    Q_PROPERTY(QVariantList maxActiveChoices READ maxActiveChoices CONSTANT)
    Q_PROPERTY(QVariantList connectionChoices READ connectionChoices CONSTANT)

public:
    explicit DownloadSettingsState(QObject *parent = nullptr);

    QString folder() const;
    int maxActive() const;
    int connections() const;
    bool notify() const;
    // 1 to 5 " فایل"; 1, 2, 4, 8, 16 " اتصال" (label and value).
    static QVariantList maxActiveChoices();
    static QVariantList connectionChoices();

    // Asks for a folder; a chosen one is saved, then toasted.
    Q_INVOKABLE void changeFolder();
    QCoro::Task<> pickFolder();
    // A choice of 0 (none) changes nothing.
    Q_INVOKABLE void chooseMaxActive(int value);
    Q_INVOKABLE void chooseConnections(int value);
    Q_INVOKABLE void setNotify(bool notify);

signals:
    void settingsChanged();

private:
    DownloadManager *manager_ = nullptr;
    bool picking_ = false;
};

// Makes the download settings panel (without a close button) in the
// context's engine, as a child item of the context when it is an item;
// null when there is no engine or the panel cannot be made. Start-up installs
// it as downloadSettingsBuilder.
QObject *makeDownloadSettingsPanel(QObject *context);

} // namespace velmora
