#pragma once

#include "core/base/json.h"
#include "core/boot/seams.h"
#include "core/query/querybuilder.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace velmora {

// The support tickets' requests and reading rules.
namespace tickets {

// The list's and a ticket's cache keys and age limit.
inline const QString listKey = QStringLiteral("tickets");
QString ticketKey(const QString &id);
inline constexpr std::chrono::seconds maxAge{60};

// "/tickets/" and the id, only for an id of letters, digits, "-" and "_";
// absent (and logged) for any other.
std::optional<QString> ticketLocation(const QString &id);

// The departments of a new ticket: "پشتیبانی" ("2") and "مالی" ("1").
QVariantList departments();

// The "data_form" field of a new ticket: title, department and content as a
// query string (space as "+", other bytes but letters, digits and "-._~" in
// percent form), neither text trimmed.
QString newTicketForm(const QString &title, const QString &department, const QString &content);

// A title and a message of at least 3 characters after trimming.
bool canSendTicket(const QString &title, const QString &message);

// The ticket list answer's rows: id, title, createdAt (blank when blank),
// status, and the location of each ("" when the id cannot be one).
QVariantList listRows(const Json &items);

// One ticket as its page shows it.
struct TicketView
{
    bool hasInfo = false;
    QString title;
    QString status;
    // mine, content, createdAt
    QVariantList messages;
};
TicketView readTicket(const Json &answer);

} // namespace tickets

// The ticket list page: the query of "user-tickets" and the new ticket. It
// is the list's model too, one row a ticket (its id, title, createdAt and
// status), and follows a new answer by rows: the tickets that stay keep
// their views.
class TicketsState : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmora::QueryBuilder *query READ query CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)

public:
    enum Role {
        TicketIdRole = Qt::UserRole + 1,
        TitleRole,
        CreatedAtRole,
        StatusRole,
    };

    explicit TicketsState(QObject *parent = nullptr);
    TicketsState(SessionLink *session, QObject *parent = nullptr);

    QueryBuilder *query() const { return query_; }
    // The rows of the last answer, read once when it arrives.
    QVariantList rows() const { return rows_; }
    int count() const { return int(rows_.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Opens the new-ticket dialog; afterwards the list is dropped from the
    // cache and, when a ticket id came back, its page opens.
    Q_INVOKABLE void newTicket();
    QCoro::Task<> runNewTicket();
    // A card's tap.
    Q_INVOKABLE void open(const QString &id);

signals:
    void rowsChanged();

private:
    void read();

    QueryBuilder *query_ = nullptr;
    QVariantList rows_;
    bool dialogOpen_ = false;
};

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
