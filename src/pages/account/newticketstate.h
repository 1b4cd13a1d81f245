#pragma once

#include "core/base/json.h"
#include "core/boot/seams.h"
#include "core/query/querybuilder.h"
#include "pages/account/ticketrules.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The new-ticket dialog: the department, the two texts and sending them.
class NewTicketState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString department READ department WRITE setDepartment NOTIFY changed)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    Q_PROPERTY(QVariantList departments READ departments CONSTANT)

public:
    explicit NewTicketState(QObject *parent = nullptr);
    NewTicketState(SessionLink *session, QObject *parent = nullptr);

    QString department() const { return department_; }
    QString title() const { return title_; }
    QString message() const { return message_; }
    bool busy() const { return busy_; }
    bool canSend() const { return tickets::canSendTicket(title_, message_); }
    static QVariantList departments() { return tickets::departments(); }
    void setDepartment(const QString &value);
    void setTitle(const QString &value);
    void setMessage(const QString &value);

    // "ارسال تیکت"; ignored while busy or while the texts are too short.
    Q_INVOKABLE void submit();
    QCoro::Task<> runSubmit();

signals:
    void changed();
    // The service took the ticket: its id, or empty when the answer has none.
    void sent(const QString &ticketId);

private:
    QPointer<SessionLink> session_;
    QString department_ = QStringLiteral("2");
    QString title_;
    QString message_;
    bool busy_ = false;
};

} // namespace velmora
