#pragma once

#include "core/json/models.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmora {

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
