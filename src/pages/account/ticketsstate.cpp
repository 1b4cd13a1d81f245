#include "pages/account/ticketsstate.h"

#include "ui/pageaction.h"

#include "core/base/applog.h"
#include "core/base/tasks.h"
#include "core/json/coercion.h"
#include "core/json/optionitem.h"
#include "core/net/querycodec.h"
#include "core/net/request.h"
#include "core/query/querycache.h"
#include "ui/approuter.h"
#include "ui/dialogservice.h"
#include "ui/toastcontroller.h"

#include <QRegularExpression>

namespace velmora {

namespace {

QString routeOf(SessionLink *session, const QString &key)
{
    return session ? session->route(key).value_or(QString()) : QString();
}

QString textOf(const Json &value)
{
    return str(value).value_or(QString());
}

// The text of "msg" when it holds more than blanks, else the fallback.
QString messageOr(const Json &answer, const QString &fallback)
{
    const std::optional<QString> msg = text(field(answer, "msg"));
    return msg ? *msg : fallback;
}

void dropList()
{
    QueryCache::invalidate([](const QString &key) { return key == tickets::listKey; });
}

} // namespace

namespace tickets {

QString ticketKey(const QString &id)
{
    return QStringLiteral("ticket:") + id;
}

std::optional<QString> ticketLocation(const QString &id)
{
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_-]+$"));
    if (!safe.match(id).hasMatch()) {
        AppLog::write(QStringLiteral("tickets: refused a ticket id that cannot be a location: ") + id.left(80));
        return std::nullopt;
    }
    return QStringLiteral("/tickets/") + id;
}

QVariantList departments()
{
    return toVariantList({OptionItem(QStringLiteral("پشتیبانی"), QStringLiteral("2")),
                          OptionItem(QStringLiteral("مالی"), QStringLiteral("1"))});
}

QString newTicketForm(const QString &title, const QString &department, const QString &content)
{
    return encodeQuery({{QStringLiteral("title"), title},
                        {QStringLiteral("department"), department},
                        {QStringLiteral("content"), content}});
}

bool canSendTicket(const QString &title, const QString &message)
{
    return ecmaTrim(title).size() >= 3 && ecmaTrim(message).size() >= 3;
}

QVariantList listRows(const Json &items)
{
    QVariantList out;
    for (const Json *o : objList(items)) {
        const QString id = textOf(field(*o, "ID"));
        const std::optional<QString> created = text(field(*o, "created_at"));
        const std::optional<QString> location = ticketLocation(id);
        out.append(QVariantMap{{QStringLiteral("id"), id},
                               {QStringLiteral("title"), textOf(field(*o, "title"))},
                               {QStringLiteral("createdAt"), created ? ecmaTrim(*created) : QString()},
                               {QStringLiteral("status"), textOf(field(*o, "status"))},
                               {QStringLiteral("location"), location.value_or(QString())}});
    }
    return out;
}

TicketView readTicket(const Json &answer)
{
    TicketView view;
    const Json *ticket = obj(field(answer, "ticket"));
    const Json *info = ticket ? obj(field(*ticket, "info")) : nullptr;
    view.hasInfo = info != nullptr;
    view.title = info ? text(field(*info, "title")).value_or(QStringLiteral("تیکت")) : QStringLiteral("تیکت");
    view.status = info ? textOf(field(*info, "status")) : QString();
    const std::optional<QString> owner = info ? str(field(*info, "user_id")) : std::nullopt;
    if (ticket) {
        for (const Json *m : objList(field(*ticket, "messages"))) {
            view.messages.append(QVariantMap{{QStringLiteral("mine"), str(field(*m, "user_id")) == owner},
                                             {QStringLiteral("content"), textOf(field(*m, "content"))},
                                             {QStringLiteral("createdAt"), textOf(field(*m, "created_at"))}});
        }
    }
    return view;
}

} // namespace tickets

TicketsState::TicketsState(QObject *parent) : TicketsState(sessionLink, parent) { }

TicketsState::TicketsState(SessionLink *session, QObject *parent) : QAbstractListModel(parent)
{
    QPointer<SessionLink> link(session);
    QueryBuilder::Description description;
    description.queryKey = tickets::listKey;
    description.maxAge = tickets::maxAge;
    description.fetch = [link]() -> QCoro::Task<Json> {
        PostOptions options;
        options.body = Json::object();
        auto request = post(routeOf(link, QStringLiteral("user-tickets")), std::move(options));
        Json answer = co_await std::move(request);
        // The answer's own list (or map), its objects moved out rather than copied:
        // a long list is thousands of them.
        Json items = Json::array();
        if (answer.is_object()) {
            if (auto it = answer.find("items"); it != answer.end() && (it->is_array() || it->is_object())) {
                for (Json &o : *it) {
                    if (o.is_object())
                        items.push_back(std::move(o));
                }
            }
        }
        co_return items;
    };
    query_ = new QueryBuilder(std::move(description), this, session);
    connect(query_, &QueryBuilder::stateChanged, this, &TicketsState::read);
    read();
}

void TicketsState::read()
{
    // While loading or after a failure there are no rows.
    QVariantList rows =
        query_->state() == QueryBuilder::AsyncData ? tickets::listRows(query_->value()) : QVariantList();
    if (rows == rows_)
        return;
    // The rows both lists begin and end with stay; between them, the rows
    // both have change in place and the rest are removed or inserted.
    const qsizetype before = rows_.size();
    const qsizetype after = rows.size();
    qsizetype head = 0;
    while (head < before && head < after && rows_[head] == rows[head])
        ++head;
    qsizetype tail = 0;
    while (tail < before - head && tail < after - head && rows_[before - 1 - tail] == rows[after - 1 - tail])
        ++tail;
    const qsizetype gone = before - head - tail;
    const qsizetype come = after - head - tail;
    const qsizetype changed = std::min(gone, come);
    for (qsizetype i = head; i < head + changed; ++i)
        rows_[i] = rows[i];
    if (changed > 0)
        emit dataChanged(index(int(head)), index(int(head + changed - 1)));
    if (gone > changed) {
        beginRemoveRows({}, int(head + changed), int(head + gone - 1));
        rows_.remove(head + changed, gone - changed);
        endRemoveRows();
    }
    if (come > changed) {
        beginInsertRows({}, int(head + changed), int(head + come - 1));
        rows_ = std::move(rows);
        endInsertRows();
    }
    emit rowsChanged();
}

int TicketsState::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant TicketsState::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QVariantMap row = rows_[index.row()].toMap();
    switch (role) {
    case TicketIdRole: return row.value(QStringLiteral("id"));
    case TitleRole: return row.value(QStringLiteral("title"));
    case CreatedAtRole: return row.value(QStringLiteral("createdAt"));
    case StatusRole: return row.value(QStringLiteral("status"));
    default: return {};
    }
}

QHash<int, QByteArray> TicketsState::roleNames() const
{
    return {{TicketIdRole, "ticketId"}, {TitleRole, "title"}, {CreatedAtRole, "createdAt"}, {StatusRole, "status"}};
}

void TicketsState::newTicket()
{
    spawn(runNewTicket());
}

QCoro::Task<> TicketsState::runNewTicket()
{
    if (dialogOpen_)
        co_return;
    dialogOpen_ = true;
    QPointer<TicketsState> self(this);
    auto asking =
        DialogService::instance()->form(QUrl(QStringLiteral("qrc:/Velmora/Pages/Account/NewTicketDialog.qml")));
    const std::optional<QVariantMap> result = co_await std::move(asking);
    dropList();
    if (!self)
        co_return;
    dialogOpen_ = false;
    query_->refetch();
    const QString id = result ? result->value(QStringLiteral("id")).toString() : QString();
    if (!id.isEmpty())
        open(id);
}

void TicketsState::open(const QString &id)
{
    if (const std::optional<QString> location = tickets::ticketLocation(id))
        RouterScope::instance()->go(*location);
}

NewTicketState::NewTicketState(QObject *parent) : NewTicketState(sessionLink, parent) { }

NewTicketState::NewTicketState(SessionLink *session, QObject *parent) : QObject(parent), session_(session) { }

void NewTicketState::setDepartment(const QString &value)
{
    if (value != department_) {
        department_ = value;
        emit changed();
    }
}

void NewTicketState::setTitle(const QString &value)
{
    if (value != title_) {
        title_ = value;
        emit changed();
    }
}

void NewTicketState::setMessage(const QString &value)
{
    if (value != message_) {
        message_ = value;
        emit changed();
    }
}

void NewTicketState::submit()
{
    spawn(runSubmit());
}

QCoro::Task<> NewTicketState::runSubmit()
{
    if (!canSend())
        co_return;
    const QString url = routeOf(session_, QStringLiteral("user-send-ticket"));
    const QString form = tickets::newTicketForm(title_, department_, message_);
    auto action = runPageAction(
        this, &NewTicketState::busy_, &NewTicketState::changed,
        [url, form] {
            return postForm(url, Json{{"data_form", form.toStdString()}});
        },
        [](NewTicketState *self, const Json &answer) {
            if (!boolean(field(answer, "success"))) {
                toast().show(messageOr(answer, QStringLiteral("ارسال تیکت ممکن نشد")));
                return;
            }
            toast().show(QStringLiteral("تیکت ارسال شد"));
            const Json *ticket = obj(field(answer, "ticket"));
            const Json *info = ticket ? obj(field(*ticket, "info")) : nullptr;
            emit self->sent(info ? textOf(field(*info, "ID")) : QString());
        });
    co_await std::move(action);
}

TicketState::TicketState(QObject *parent) : QObject(parent), session_(sessionLink) { }

TicketState::TicketState(QString id, SessionLink *session, QObject *parent)
    : QObject(parent), id_(std::move(id)), session_(session), completed_(true)
{
    start();
}

void TicketState::setTicketId(const QString &id)
{
    if (query_ || id == id_)
        return; // fixed once the ticket is asked for
    id_ = id;
    emit ticketChanged();
    if (completed_)
        start();
}

void TicketState::componentComplete()
{
    completed_ = true;
    start();
}

void TicketState::start()
{
    // The ticket is asked for once its id is known.
    if (query_ || id_.isEmpty())
        return;
    QPointer<SessionLink> link(session_);
    const QString id = id_;
    QueryBuilder::Description description;
    description.queryKey = tickets::ticketKey(id);
    description.maxAge = tickets::maxAge;
    description.fetch = [link, id]() -> QCoro::Task<Json> {
        auto request = postForm(routeOf(link, QStringLiteral("user-ticket")), Json{{"id", id.toStdString()}});
        co_return co_await std::move(request);
    };
    query_ = new QueryBuilder(std::move(description), this, session_);
    connect(query_, &QueryBuilder::stateChanged, this, &TicketState::onQueryChanged);
    emit ticketChanged();
    onQueryChanged();
}

void TicketState::onQueryChanged()
{
    view_ = query_->state() == QueryBuilder::AsyncData ? tickets::readTicket(query_->value()) : tickets::TicketView{};
    if (query_->state() != QueryBuilder::AsyncData)
        view_.title = QStringLiteral("تیکت");
    emit viewChanged();
    const int count = int(view_.messages.size());
    if (query_->state() == QueryBuilder::AsyncData && count != seenCount_) {
        seenCount_ = count;
        emit jumpToEnd();
    }
}

void TicketState::setReply(const QString &text)
{
    if (text != reply_) {
        reply_ = text;
        emit replyChanged();
    }
}

bool TicketState::canSend() const
{
    return !sending_ && !ecmaTrim(reply_).isEmpty();
}

void TicketState::send()
{
    spawn(runSend());
}

QCoro::Task<> TicketState::runSend()
{
    const QString content = ecmaTrim(reply_);
    if (content.isEmpty() || !query_)
        co_return;
    const QString url = routeOf(session_, QStringLiteral("user-ticket-replay"));
    const Json fields{{"id", id_.toStdString()}, {"content", content.toStdString()}};
    auto action = runPageAction(
        this, &TicketState::sending_, &TicketState::replyChanged, [url, fields] { return postForm(url, fields); },
        [](TicketState *self, const Json &answer) {
            if (str(field(answer, "status")).value_or(QString()) == QLatin1String("ok")) {
                // The service took the reply: the list is stale even when the view is gone.
                dropList();
                if (!self)
                    return;
                self->reply_.clear();
                emit self->replyChanged();
                self->query_->refetch();
            } else if (self) {
                toast().show(messageOr(answer, QStringLiteral("ارسال پاسخ ممکن نشد")));
            }
        },
        {.whenGone = WhenGone::Answer});
    co_await std::move(action);
}

} // namespace velmora
