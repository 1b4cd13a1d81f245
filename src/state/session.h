#pragma once

#include "core/boot/appsettings.h"
#include "core/boot/boot.h"
#include "core/boot/seams.h"
#include "core/json/models.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace velmora {

// The signed-in state of the running application, made once from the boot
// result. Every sign-in and sign-out raises authVersion, which makes cached
// queries and the user's views reload, and restarts the presence reports.
class Session : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The session is made from the boot result")
    Q_PROPERTY(int authVersion READ authVersion NOTIFY changed)
    Q_PROPERTY(bool isLoggedIn READ isLoggedIn NOTIFY changed)
    Q_PROPERTY(QString userName READ userName NOTIFY changed)
    Q_PROPERTY(QString appName READ appName CONSTANT)
    Q_PROPERTY(QString appNameFa READ appNameFa CONSTANT)
    Q_PROPERTY(bool freeMode READ freeMode CONSTANT)

public:
    explicit Session(BootResult result, QObject *parent = nullptr);
    ~Session() override;

    // The session of the process, once the root view has made it.
    static Session *current();

    const AppSettings &settings() const { return settings_; }
    const QString &token() const { return token_; }
    const std::optional<UserInfo> &user() const { return user_; }
    int authVersion() const { return authVersion_; }
    bool isLoggedIn() const { return !token_.isEmpty(); }
    QString userName() const;
    QString appName() const { return settings_.appName; }
    QString appNameFa() const { return settings_.appNameFa.value_or(QString()); }
    bool freeMode() const { return settings_.freeMode; }

    // Signs in with the token when the service knows its user; otherwise the
    // session stays as it was and the answer is false.
    QCoro::Task<bool> signIn(QString token);
    // Forgets the token and the user; the service is not told.
    void signOut();
    // What the query views and the inbox follow of this session.
    SessionLink *link() { return &link_; }

    // Reads the user again; a failure leaves it unchanged and gives nothing.
    QCoro::Task<std::optional<UserInfo>> refreshUser();

signals:
    void changed();

private:
    void authChanged();
    void restartPresence();

    AppSettings settings_;
    QString token_;
    std::optional<UserInfo> user_;
    int authVersion_ = 0;
    SessionLink link_;
};

} // namespace velmora
