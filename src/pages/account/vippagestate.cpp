/*
 * Feeds the subscription page from one query. describe() sets the query up under a key that
 * depends on the sign-in state, each state change of the query runs read(), and read() rebuilds
 * the plan list and both row models before it tells the views. A session change runs describe()
 * again and refreshes the header line, so signing in or out moves the page to the other key's
 * answer.
 */
#include "pages/account/vippagestate.h"

#include "core/json/coercion.h"
#include "core/net/request.h"
#include "state/session.h"
#include "ui/approuter.h"
#include "ui/routerscope.h"

namespace velmora {

VipPageState::VipPageState(QObject *parent) : VipPageState(Session::current(), parent) { }

VipPageState::VipPageState(Session *session, QObject *parent)
    : QObject(parent), session_(session),
      plans_({"planId", "name", "monthsLabel", "timeText", "listPrice", "price", "special"}),
      purchases_({"entryId", "price", "statusLabel", "statusColor"})
{
    query_.setSession(session ? session->link() : nullptr);
    // Connected before describe() runs at the end, so that a state change it causes already
    // reaches read().
    connect(&query_, &QueryBuilder::stateChanged, this, &VipPageState::read);
    if (session) {
        connect(session, &Session::changed, this, [this] {
            describe();
            emit headerLineChanged();
        });
    }
    describe();
}

QString VipPageState::queryKey() const
{
    const bool signedIn = session_ && session_->isLoggedIn();
    return QStringLiteral("level-data:") + (signedIn ? QStringLiteral("true") : QStringLiteral("false"));
}

void VipPageState::describe()
{
    // Session changes that leave the sign-in state alone stop here and keep the present query.
    if (query_.queryKey() == queryKey())
        return;
    const QString url =
        session_ ? session_->settings().appRouts.value(QStringLiteral("level-data")).value_or(QString()) : QString();
    QueryBuilder::Description d;
    d.queryKey = queryKey();
    d.maxAge = maxAge;
    // The route is captured by value; the fetch uses nothing of the page.
    d.fetch = [url]() -> QCoro::Task<Json> {
        PostOptions options;
        options.body = Json::object();
        auto request = post(url, std::move(options));
        Json answer = co_await std::move(request);
        co_return answer;
    };
    query_.setDescription(std::move(d));
}

QueryBuilder::Async VipPageState::status() const
{
    return query_.state();
}

QString VipPageState::headerLine() const
{
    return vipHeaderLine(session_ ? session_->user() : std::nullopt);
}

QString VipPageState::vipMessage() const
{
    return session_ ? session_->settings().vipMessage.value_or(QString()) : QString();
}

void VipPageState::read()
{
    const Json &answer = query_.value();
    QList<Plan> list;
    QList<QVariantMap> planRows;
    for (const Json *o : objList(field(answer, "plans"))) {
        const Plan p = Plan::fromJson(*o);
        list.append(p);
        // The list price appears when it is above the price to pay: "200,000" against "150,000"
        // shows both, equal amounts leave it empty.
        planRows.append(
            {{QStringLiteral("planId"), p.id},
             {QStringLiteral("name"), p.name},
             {QStringLiteral("monthsLabel"), months(p.time)},
             {QStringLiteral("timeText"), p.time},
             {QStringLiteral("listPrice"), amount(p.price) > amount(p.discountPrice) ? toman(p.price) : QString()},
             {QStringLiteral("price"), toman(p.discountPrice)},
             {QStringLiteral("special"), p.special}});
    }
    QList<QVariantMap> purchaseRows;
    const Json *history = obj(field(answer, "history"));
    const Json none;
    // Without a history object the items come from the empty none, so no null pointer is read.
    const Json &items = history ? field(*history, "items") : none;
    for (const Json *o : objList(items)) {
        const PurchaseStatus status = purchaseStatus(valueText(field(*o, "status")));
        purchaseRows.append(
            {{QStringLiteral("entryId"), QStringLiteral("#") + valueText(field(*o, "ID"))},
             {QStringLiteral("price"), toman(field(*o, "price"))},
             {QStringLiteral("statusLabel"), status.label},
             {QStringLiteral("statusColor"), status.color.isValid() ? status.color : QColor(Qt::transparent)}});
    }
    // Stored before the models reset, so a view that reacts to new rows gets the matching plan
    // from planAt().
    planList_ = std::move(list);
    plans_.setRows(std::move(planRows));
    purchases_.setRows(std::move(purchaseRows));
    emit statusChanged();
}

QVariantMap VipPageState::planAt(int index) const
{
    // An index outside the list gives an empty map; otherwise the map holds the service's own
    // texts instead of the labels.
    if (index < 0 || index >= planList_.size())
        return {};
    return planList_.at(index).toVariant();
}

void VipPageState::leaveIfFree()
{
    if (session_ && session_->freeMode())
        if (AppRouter *router = RouterScope::instance()->router())
            router->replace(QStringLiteral("/"));
}

} // namespace velmora
