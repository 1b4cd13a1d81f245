#pragma once

#include "core/json/models.h"
#include "pages/account/accountservices.h"

#include <QCoroTask>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace velmora {

// What the dashboard shows of a user.
struct ProfileSummary
{
    QString name;
    // The name's first character upper-cased (a whole surrogate pair).
    QString avatarLetter;
    // "user_email" and "phone", those present, joined by " · ".
    QString contactLine;
    bool vip = false;
    QString vipTitle;
    // "اعتبار تا " and the date, for a VIP user with one; empty otherwise.
    QString expireLine;
    // The bar's fill, absent when no bar is shown.
    std::optional<double> progress;
    QString vipButton;
    QString inviteCode;
    qint64 favorites = 0;
    qint64 comments = 0;
    qint64 tickets = 0;
    qint64 requests = 0;
    static ProfileSummary of(const UserInfo &user);
};

// The profile dashboard: the session's user read through ProfileSummary,
// refreshed once when made, and the sign-out.
class ProfileState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasUser READ hasUser NOTIFY changed)
    Q_PROPERTY(QVariant user READ user NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString avatarLetter READ avatarLetter NOTIFY changed)
    Q_PROPERTY(QString contactLine READ contactLine NOTIFY changed)
    Q_PROPERTY(bool freeMode READ freeMode NOTIFY changed)
    Q_PROPERTY(bool vip READ vip NOTIFY changed)
    Q_PROPERTY(QString vipTitle READ vipTitle NOTIFY changed)
    Q_PROPERTY(QString expireLine READ expireLine NOTIFY changed)
    Q_PROPERTY(bool hasProgress READ hasProgress NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString vipButton READ vipButton NOTIFY changed)
    Q_PROPERTY(QString inviteCode READ inviteCode NOTIFY changed)
    Q_PROPERTY(int favorites READ favorites NOTIFY changed)
    Q_PROPERTY(int comments READ comments NOTIFY changed)
    Q_PROPERTY(int tickets READ tickets NOTIFY changed)
    Q_PROPERTY(int requests READ requests NOTIFY changed)

public:
    // Asks for the user again at once, without waiting.
    explicit ProfileState(QObject *parent = nullptr);

    bool hasUser() const { return user_.has_value(); }
    QVariant user() const;
    QString name() const { return summary_.name; }
    QString avatarLetter() const { return summary_.avatarLetter; }
    QString contactLine() const { return summary_.contactLine; }
    bool freeMode() const { return freeMode_; }
    bool vip() const { return summary_.vip; }
    QString vipTitle() const { return summary_.vipTitle; }
    QString expireLine() const { return summary_.expireLine; }
    bool hasProgress() const { return summary_.progress.has_value(); }
    double progress() const { return summary_.progress.value_or(0); }
    QString vipButton() const { return summary_.vipButton; }
    QString inviteCode() const { return summary_.inviteCode; }
    int favorites() const { return int(summary_.favorites); }
    int comments() const { return int(summary_.comments); }
    int tickets() const { return int(summary_.tickets); }
    int requests() const { return int(summary_.requests); }

    // Reads the user again from the session (every change of the session).
    Q_INVOKABLE void sync();
    Q_INVOKABLE void copyInvite();
    Q_INVOKABLE void signOut();
    QCoro::Task<> confirmSignOut();

signals:
    void changed();

private:
    std::optional<UserInfo> user_;
    ProfileSummary summary_;
    bool freeMode_ = false;
    bool signingOut_ = false;
};

} // namespace velmora
