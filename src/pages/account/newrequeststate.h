#pragma once

#include "core/base/json.h"
#include "core/query/querybuilder.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The new-request dialog: the type, the name and the year, and the send.
class NewRequestState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString type READ type WRITE setType NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString year READ year WRITE setYear NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    // The request types as {label, value} pairs, in order.
    Q_PROPERTY(QVariantList types READ types CONSTANT)

public:
    using QObject::QObject;

    QString type() const { return type_; }
    void setType(const QString &type);
    QString name() const { return name_; }
    void setName(const QString &name);
    QString year() const { return year_; }
    void setYear(const QString &year);
    bool busy() const { return busy_; }
    bool canSend() const;
    QVariantList types() const;

    Q_INVOKABLE void send();
    QCoro::Task<> submit();

signals:
    void changed();
    // The service took the request: the dialog closes.
    void sent();

private:
    QString type_ = QStringLiteral("movie");
    QString name_;
    QString year_;
    bool busy_ = false;
};

} // namespace velmora
