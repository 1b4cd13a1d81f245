/*
 * Presents the user's requests as a flat list model fed by a cached query. Each state change of
 * query_ runs read(), which rebuilds the rows through RequestRow::of and emits rowsChanged(). The
 * expanded row is remembered by request id, not by position, so it survives a reload. newRequest()
 * opens the dialog and, once a request was sent, drops the cached list and fetches it anew.
 */
#include "pages/account/requestsstate.h"

#include "core/base/tasks.h"
#include "core/json/coercion.h"
#include "core/net/request.h"
#include "core/query/querycache.h"
#include "pages/account/accountservices.h"
#include "pages/account/requests_p.h"
#include "ui/dialogservice.h"
#include "ui/pageaction.h"
#include "ui/toastcontroller.h"

#include <QPointer>
#include <QUrl>

namespace velmora {

// "movie" and "serie" give their labels from the shared table; an unknown type is shown as it
// came.
QString requestTypeLabel(const QString &type)
{
    for (const requests::RequestType &t : requests::requestTypes) {
        if (type == QLatin1String(t.value))
            return QString::fromUtf16(t.label);
    }
    return type;
}

RequestRow RequestRow::of(const Json &item)
{
    RequestRow r;
    r.id = requests::textOf(item, "ID");
    r.typeLabel = requestTypeLabel(requests::textOf(item, "type"));
    r.title = requests::textOf(item, "title");
    r.release = text(field(item, "release")).value_or(QString());
    r.createdAt = text(field(item, "created_at")).value_or(QString());
    r.status = requests::textOf(item, "status");
    if (auto message = text(field(item, "message")))
        r.answer = QStringLiteral("پاسخ مدیر: ") + *message;
    else
        r.answer = QStringLiteral("هنوز پاسخی ثبت نشده است.");
    return r;
}

// ---- the list ----

RequestsState::RequestsState(QObject *parent) : QAbstractListModel(parent)
{
    QueryBuilder::Description description;
    description.queryKey = requests::requestsKey;
    description.maxAge = std::chrono::seconds(60);
    // Captures nothing, so it does not depend on this model still being alive, and it looks up the
    // route at each fetch.
    description.fetch = []() -> QCoro::Task<Json> {
        PostOptions options;
        options.body = Json::object();
        co_return co_await post(requests::routeOf(QStringLiteral("user-requests")), std::move(options));
    };
    query_ = new QueryBuilder(this);
    // Connected before the description is set, so a state change that this triggers reaches
    // read(); the call at the end covers the state the query is in by then.
    connect(query_, &QueryBuilder::stateChanged, this, &RequestsState::read);
    query_->setDescription(std::move(description));
    read();
}

void RequestsState::read()
{
    // The rows must change between the begin and end calls, or attached views would hold stale
    // indexes.
    beginResetModel();
    rows_.clear();
    total_ = 0;
    // While loading or after a failure there are no rows.
    if (query_->state() == QueryBuilder::AsyncData) {
        for (const Json *item : objList(field(query_->value(), "items")))
            rows_.push_back(RequestRow::of(*item));
        total_ = integer(field(query_->value(), "count")).value_or(0);
    }
    endResetModel();
    emit rowsChanged();
}

QString RequestsState::cappedNote() const
{
    // With 50 rows and a count of 73 the note names 50. A missing count is 0, which is never above
    // the number of rows, so no note appears.
    if (rows_.empty() || qint64(rows_.size()) >= total_)
        return {};
    return QStringLiteral("فقط ") + QString::number(rows_.size())
        + QStringLiteral(" درخواست آخر نمایش داده می‌شود.");
}

void RequestsState::toggle(const QString &id)
{
    // Going from "12" to "15" changes two rows, the one closing and the one opening, so the old id
    // is kept to notify both. Toggling "15" again clears the id.
    const QString before = expandedId_;
    expandedId_ = expandedId_ == id ? QString() : id;
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].id == before || rows_[i].id == expandedId_)
            emit dataChanged(index(int(i)), index(int(i)), {ExpandedRole});
    }
    emit expandedChanged();
}

void RequestsState::retry()
{
    query_->refetch();
}

void RequestsState::newRequest()
{
    spawn(askNewRequest());
}

QCoro::Task<> RequestsState::askNewRequest()
{
    if (asking_)
        co_return;
    // Keeps a second dialog from opening until this one has been answered.
    asking_ = true;
    QPointer<RequestsState> self(this);
    auto dialog =
        DialogService::instance()->form(QUrl(QStringLiteral("qrc:/Velmora/Pages/Account/NewRequestDialog.qml")));
    const std::optional<QVariantMap> result = co_await std::move(dialog);
    // The model may have been destroyed while the dialog was open, so members are reached through
    // the checked pointer from here on.
    if (!self)
        co_return;
    self->asking_ = false;
    // A dialog closed without a result, or without "sent" being true, leaves the list as it is.
    if (result && result->value(QStringLiteral("sent")).toBool()) {
        QueryCache::invalidate([](const QString &key) { return key == requests::requestsKey; });
        self->query_->refetch();
    }
}

int RequestsState::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so a valid parent must give 0.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant RequestsState::data(const QModelIndex &index, int role) const
{
    // The vector access below checks nothing itself, so invalid or out-of-range indexes are turned
    // away here.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const RequestRow &r = rows_[size_t(index.row())];
    switch (role) {
    case RequestIdRole: return r.id;
    case TypeLabelRole: return r.typeLabel;
    case TitleRole: return r.title;
    case ReleaseRole: return r.release;
    case CreatedAtRole: return r.createdAt;
    case StatusRole: return r.status;
    case AnswerRole: return r.answer;
    // Null and empty strings compare equal in Qt; without isNull() a row with no id would look
    // expanded while nothing is.
    case ExpandedRole: return !expandedId_.isNull() && r.id == expandedId_;
    default: return {};
    }
}

QHash<int, QByteArray> RequestsState::roleNames() const
{
    // These are the names QML delegates bind to, so renaming one means changing the delegates too.
    return {{RequestIdRole, "requestId"}, {TypeLabelRole, "typeLabel"}, {TitleRole, "title"},
            {ReleaseRole, "release"},     {CreatedAtRole, "createdAt"}, {StatusRole, "status"},
            {AnswerRole, "answer"},       {ExpandedRole, "expanded"}};
}

} // namespace velmora
