#pragma once

#include "core/base/json.h"
#include "core/boot/seams.h"
#include "core/query/querybuilder.h"
#include "pages/account/ticketrules.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// One ticket's page: its query, what it shows and the reply.
class TicketState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString ticketId READ ticketId WRITE setTicketId NOTIFY ticketChanged)
    Q_PROPERTY(velmora::QueryBuilder *query READ query NOTIFY ticketChanged)
    Q_PROPERTY(bool hasInfo READ hasInfo NOTIFY viewChanged)
    Q_PROPERTY(QString title READ title NOTIFY viewChanged)
    Q_PROPERTY(QString status READ status NOTIFY viewChanged)
    Q_PROPERTY(QVariantList messages READ messages NOTIFY viewChanged)
    Q_PROPERTY(bool canReply READ canReply NOTIFY viewChanged)
    Q_PROPERTY(QString reply READ reply WRITE setReply NOTIFY replyChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY replyChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY replyChanged)

public:
    explicit TicketState(QObject *parent = nullptr);
    TicketState(QString id, SessionLink *session, QObject *parent = nullptr);

    QString ticketId() const { return id_; }
    void setTicketId(const QString &id);
    QueryBuilder *query() const { return query_; }
    bool hasInfo() const { return view_.hasInfo; }
    QString title() const { return view_.title; }
    QString status() const { return view_.status; }
    QVariantList messages() const { return view_.messages; }
    // The reply bar: a ticket with its info that is not "closed".
    bool canReply() const { return view_.hasInfo && view_.status != u"closed"; }
    QString reply() const { return reply_; }
    void setReply(const QString &text);
    bool canSend() const;
    bool sending() const { return sending_; }

    // "ارسال" and Ctrl+Enter: nothing for a blank reply or while one is sent.
    Q_INVOKABLE void send();
    QCoro::Task<> runSend();

    void classBegin() override { }
    void componentComplete() override;

signals:
    void ticketChanged();
    void viewChanged();
    void replyChanged();
    // The number of messages differs from the last one shown: the list
    // jumps to its end.
    void jumpToEnd();

private:
    void start();
    void onQueryChanged();

    QString id_;
    QPointer<SessionLink> session_;
    QueryBuilder *query_ = nullptr;
    tickets::TicketView view_;
    QString reply_;
    bool sending_ = false;
    int seenCount_ = -1;
    bool completed_ = false;
};

} // namespace velmora
