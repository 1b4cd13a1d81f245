#pragma once

#include "state/notificationsstore.h"
#include "state/session.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace velmora {

// What the main view provides to the shell after boot: the session, the
// notification inbox made from it, and the router (through RouterScope).
// It also holds what the shell shows of the account and the optional update.
class ShellContext : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(velmora::Session *session READ session NOTIFY sessionChanged)
    Q_PROPERTY(velmora::NotificationsStore *notifications READ notifications NOTIFY sessionChanged)
    Q_PROPERTY(QString accountLabel READ accountLabel NOTIFY accountChanged)
    Q_PROPERTY(bool accountVip READ accountVip NOTIFY accountChanged)
    Q_PROPERTY(bool freeMode READ freeMode NOTIFY sessionChanged)
    Q_PROPERTY(QString appNameFa READ appNameFa NOTIFY sessionChanged)
    Q_PROPERTY(bool hasUpdate READ hasUpdate NOTIFY sessionChanged)
    Q_PROPERTY(QString updateVersion READ updateVersion NOTIFY sessionChanged)
    Q_PROPERTY(QString updateTooltip READ updateTooltip NOTIFY sessionChanged)

public:
    static ShellContext *instance();
    static ShellContext *create(QQmlEngine *, QJSEngine *);

    // Provides the session, makes its inbox and starts the router. Once.
    Q_INVOKABLE void start(velmora::Session *session);
    // Drops the inbox and the router (the main view is going).
    Q_INVOKABLE void stop();

    Session *session() const { return session_; }
    NotificationsStore *notifications() const { return notifications_; }
    QString accountLabel() const;
    bool accountVip() const;
    bool freeMode() const;
    QString appNameFa() const;
    bool hasUpdate() const;
    QString updateVersion() const;
    QString updateTooltip() const;

    // The update pill's tap: the update dialog over the context item's
    // window, with the route map's update feed and the offer's page.
    Q_INVOKABLE void showUpdate(QObject *context);

signals:
    void sessionChanged();
    void accountChanged();

private:
    explicit ShellContext(QObject *parent = nullptr);

    QPointer<Session> session_;
    QPointer<NotificationsStore> notifications_;
};

} // namespace velmora
