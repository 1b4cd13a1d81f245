#pragma once

#include "core/json/models.h"

#include <QCoroTask>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace velmora {

// What the account pages use of the session, the router and the clipboard,
// replaceable so that tests record calls and start nothing. The defaults
// go to the running Session, RouterContext and the system clipboard.
struct AccountServices
{
    std::function<std::optional<UserInfo>()> user;
    std::function<bool()> freeMode;
    // Reads the user again without waiting (Session::refreshUser).
    std::function<void()> refreshUser;
    std::function<void()> signOut;
    // Swaps the current page for a location (AppRouter::replace).
    std::function<void(const QString &location)> replacePage;
    std::function<void(const QString &text)> copyText;
    // The route map of the session.
    std::function<QString(const QString &key)> route;
};
AccountServices &accountServices();
// Puts the defaults back.
void resetAccountServices();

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

// The edit form: six fields made from the user it was first given, kept
// while the same account ("ID") is shown, and the save.
class ProfileEditState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The user's raw record; another "ID" fills the fields anew.
    Q_PROPERTY(QVariant user READ user WRITE setUser NOTIFY userChanged)
    Q_PROPERTY(QString displayname READ displayname WRITE setDisplayname NOTIFY fieldsChanged)
    Q_PROPERTY(QString firstname READ firstname WRITE setFirstname NOTIFY fieldsChanged)
    Q_PROPERTY(QString lastname READ lastname WRITE setLastname NOTIFY fieldsChanged)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString rpassword READ rpassword WRITE setRpassword NOTIFY fieldsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit ProfileEditState(QObject *parent = nullptr);

    QVariant user() const { return user_; }
    void setUser(const QVariant &user);
    void setUser(const UserInfo &user);
    QString displayname() const { return displayname_; }
    void setDisplayname(const QString &v) { setField(displayname_, v); }
    QString firstname() const { return firstname_; }
    void setFirstname(const QString &v) { setField(firstname_, v); }
    QString lastname() const { return lastname_; }
    void setLastname(const QString &v) { setField(lastname_, v); }
    QString phone() const { return phone_; }
    void setPhone(const QString &v) { setField(phone_, v); }
    QString password() const { return password_; }
    void setPassword(const QString &v) { setField(password_, v); }
    QString rpassword() const { return rpassword_; }
    void setRpassword(const QString &v) { setField(rpassword_, v); }
    bool busy() const { return busy_; }

    // The body sent, in the form's order.
    Json fields() const;
    Q_INVOKABLE void save();
    QCoro::Task<> submit();

signals:
    void userChanged();
    void fieldsChanged();
    void busyChanged();

private:
    void setField(QString &field, const QString &value);

    QVariant user_;
    bool filled_ = false;
    std::optional<qint64> userId_;
    QString displayname_, firstname_, lastname_, phone_, password_, rpassword_;
    bool busy_ = false;
};

// The account deletion dialog: the password and the busy flag; success
// signs out and shows the home page.
class DeleteAccountState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)

public:
    using QObject::QObject;

    QString password() const { return password_; }
    void setPassword(const QString &password);
    bool busy() const { return busy_; }
    bool canSubmit() const { return !password_.isEmpty() && !busy_; }

    Q_INVOKABLE void send();
    QCoro::Task<> submit();

signals:
    void changed();
    // The account is gone: the dialog closes.
    void deleted();

private:
    QString password_;
    bool busy_ = false;
};

} // namespace velmora
