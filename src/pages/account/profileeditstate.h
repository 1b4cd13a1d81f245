/*
 * Declares the state behind the profile edit form. Two paths write the fields: the user property,
 * which fills them all at once, and the single setters, which go through setField(). Both report
 * through fieldsChanged(), so any edit makes bindings on all six fields read again. Saving has its
 * own signal for the busy flag.
 */
#pragma once

#include "core/json/models.h"

#include <QCoroTask>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace velmora {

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
    // Fills the form at the first call and when the ID differs from the last one; otherwise it
    // does nothing.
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
    // The coroutine behind save(); it can be awaited to learn when saving has ended.
    QCoro::Task<> submit();

signals:
    void userChanged();
    void fieldsChanged();
    void busyChanged();

private:
    // Takes one of the members below by reference and emits fieldsChanged() only if the value
    // differs.
    void setField(QString &field, const QString &value);

    QVariant user_;
    // Marks that a first fill took place; userId_ alone could not tell this, being empty at the
    // start.
    bool filled_ = false;
    // The account the fields belong to, compared with the next user's ID.
    std::optional<qint64> userId_;
    QString displayname_, firstname_, lastname_, phone_, password_, rpassword_;
    // Handed to runPageAction by member pointer together with busyChanged; no code in this class
    // sets it directly.
    bool busy_ = false;
};

} // namespace velmora
