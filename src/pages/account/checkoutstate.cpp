/*
 * Runs the checkout of one plan and decides whether a payment has changed the user's subscription.
 * A discount code goes through applyCode(), whose answer sets applied_ and with it the amount
 * shown. pay() notes the subscription in before_, asks for a purchase and opens the payment page
 * or closes the dialog. checkResult() later reads the user again and compares with that mark. The
 * coroutines can outlive the dialog, so they reach it through a QPointer after waiting.
 */
#include "pages/account/checkoutstate.h"

#include "core/base/tasks.h"
#include "core/json/coercion.h"
#include "core/net/request.h"
#include "core/system/externalapps.h"
#include "state/session.h"
#include "ui/pageaction.h"
#include "ui/toastcontroller.h"

#include <QGuiApplication>
#include <QRegularExpression>

namespace velmora {

// No user gives an inactive mark without an end, so a guest who later has a subscription counts as
// a first purchase.
SubscriptionMark SubscriptionMark::of(const std::optional<UserInfo> &user)
{
    SubscriptionMark mark;
    if (!user)
        return mark;
    mark.active = user->vipUser();
    if (const auto info = user->vipInfo())
        mark.end = info->expire();
    return mark;
}

namespace {
// "2027-01-15T10:00:00" gives 2027, 1, 15, 10, 0, 0. Leading zeros drop out, so "1404/09/05" and
// "1404/9/5" compare equal. Only the digits 0 to 9 are matched; text without them gives an empty
// list.
QList<qint64> numbersOf(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    QList<qint64> numbers;
    auto it = digits.globalMatch(text);
    while (it.hasNext())
        numbers << it.next().capturedView().toLongLong();
    return numbers;
}
} // namespace

bool purchaseTookEffect(const SubscriptionMark &before, const SubscriptionMark &after)
{
    if (!after.active)
        return false;
    if (!before.active)
        return true;
    // Both marks are active from here on, so only the end can show a renewal. An end that is
    // missing now proves nothing, while one that appeared counts as a change.
    if (!after.end)
        return false;
    if (!before.end)
        return true;
    const QList<qint64> was = numbersOf(*before.end);
    const QList<qint64> now = numbersOf(*after.end);
    if (was.isEmpty() || now.isEmpty())
        return *after.end != *before.end;
    // The first differing number decides: 1404, 12, 29 against 1405, 1, 29 is later because 1404 <
    // 1405. Equal lists give false, so an unchanged end is no purchase.
    return std::lexicographical_compare(was.begin(), was.end(), now.begin(), now.end());
}

CheckoutState::CheckoutState(QObject *parent) : CheckoutState(Session::current(), parent) { }

CheckoutState::CheckoutState(Session *session, QObject *parent) : QObject(parent), session_(session)
{
    if (session)
        connect(session, &Session::changed, this, &CheckoutState::signedInChanged);
    // canApply follows the busy flag as well as the code.
    connect(this, &CheckoutState::busyChanged, this, &CheckoutState::codeChanged);
    // The cast gives null under a plain QCoreApplication, which has no application state to
    // follow.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                windowFocused();
        });
    }
}

void CheckoutState::setPlan(const QVariantMap &plan)
{
    setPlan(Plan::fromVariant(plan));
}

void CheckoutState::setPlan(const Plan &plan)
{
    if (plan_ == plan)
        return;
    plan_ = plan;
    emit planChanged();
    // The amount and the list price are worked out from the plan, so they change with it.
    emit amountChanged();
}

QString CheckoutState::headline() const
{
    return QStringLiteral("اشتراک ") + plan_.name + QStringLiteral(" · ") + months(plan_.time);
}

QString CheckoutState::access() const
{
    return plan_.time + QStringLiteral(" روز دسترسی کامل به پخش و دانلود");
}

bool CheckoutState::signedIn() const
{
    return session_ && session_->isLoggedIn();
}

void CheckoutState::setCode(const QString &code)
{
    if (code_ == code)
        return;
    code_ = code;
    emit codeChanged();
}

bool CheckoutState::canApply() const
{
    return !busy_ && !ecmaTrim(code_).isEmpty();
}

// A code accepted without a price leaves the plan's discountPrice as the amount.
QString CheckoutState::amountValue() const
{
    if (applied_ && applied_->price)
        return *applied_->price;
    return plan_.discountPrice;
}

QString CheckoutState::listPriceText() const
{
    // Shown only when strictly higher: 200000 against 150000 gives the list price, 150000 against
    // 150000 an empty string.
    return amount(plan_.price) > amount(amountValue()) ? toman(plan_.price) : QString();
}

QString CheckoutState::routeOf(const QString &key) const
{
    return session_ ? session_->settings().appRouts.value(key).value_or(QString()) : QString();
}

void CheckoutState::startApply()
{
    spawn(applyCode());
}

void CheckoutState::removeCode()
{
    if (!applied_)
        return;
    // The text in code_ stays, so the same code can be applied again.
    applied_.reset();
    emit amountChanged();
}

void CheckoutState::startPay()
{
    spawn(pay());
}

void CheckoutState::startCheck()
{
    spawn(checkResult());
}

void CheckoutState::windowFocused()
{
    // Until a payment page has opened, regaining focus sends no request. The refreshed user is not
    // judged here; that is left to checkResult().
    if (paymentOpened_ && session_)
        spawn([](QPointer<Session> session) -> QCoro::Task<> {
            auto refreshing = session->refreshUser();
            co_await std::move(refreshing);
        }(session_));
}

QCoro::Task<> CheckoutState::applyCode()
{
    const QString code = ecmaTrim(code_);
    // Checked here as well as in canApply(), since startApply() can be called whatever that says.
    // An applied code must be removed before another is tried.
    if (code.isEmpty() || busy_ || applied_)
        co_return;
    const QString url = routeOf(QStringLiteral("use-discount-code"));
    const Json fields{{"code", code.toStdString()}, {"plan", plan_.id.toStdString()}};
    auto action = runPageAction(
        this, &CheckoutState::busy_, &CheckoutState::busyChanged, [url, fields] { return postForm(url, fields); },
        [code](CheckoutState *self, const Json &answer) {
            const std::optional<QString> message = text(field(answer, "msg"));
            if (boolean(field(answer, "success"))) {
                const Json *price = obj(field(answer, "new_price"));
                // Keeps the code that was sent, not code_, which may have been edited while the
                // request ran.
                self->applied_ = Applied{code, price ? str(field(*price, "price")) : std::nullopt};
                toast().show(message.value_or(QStringLiteral("کد تخفیف اعمال شد")));
            } else {
                self->applied_.reset();
                toast().show(message.value_or(QStringLiteral("کد تخفیف معتبر نیست")));
            }
            emit self->amountChanged();
        },
        {.failureText = QStringLiteral("خطا در اعمال کد تخفیف")});
    co_await std::move(action);
}

QCoro::Task<> CheckoutState::pay()
{
    // Noted only once. If the gateway is opened again after a renewal moved the end from 1404 to
    // 1405, a new mark would hold 1405 and the check would find no change.
    if (!before_ && session_)
        before_ = SubscriptionMark::of(session_->user());
    const QString url = routeOf(QStringLiteral("create-purchase"));
    // Sends the code that was applied, not merely typed; without one the discount is empty.
    const Json fields{{"subscriptions_id", plan_.id.toStdString()},
                      {"callback", routeOf(QStringLiteral("pay-verify")).toStdString()},
                      {"discount", appliedCode().toStdString()}};
    // The answer acts also after the dialog was closed: the payment page
    // still opens, and an active purchase still refreshes the user.
    QPointer<Session> session = session_;
    auto action = runPageAction(
        this, &CheckoutState::busy_, &CheckoutState::busyChanged, [url, fields] { return postForm(url, fields); },
        [session](QPointer<CheckoutState> self, const Json &answer) -> QCoro::Task<> {
            const QString status = str(field(answer, "status")).value_or(QString());
            const Json *created = obj(field(answer, "created"));
            const std::optional<QString> url = created ? str(field(*created, "url")) : std::nullopt;
            const std::optional<QString> message = text(field(answer, "message"));
            // "success" needs a usable payment address, and without it falls through to the error
            // message. "ok" means the subscription is active with no payment page to visit.
            if (status == u"success" && url && _isWebAddress(*url)) {
                auto opening = openExternal(*url);
                co_await std::move(opening);
                // Tested after the wait because the dialog may have gone while the page opened.
                // Reopening the page does not signal again.
                if (self && !self->paymentOpened_) {
                    self->paymentOpened_ = true;
                    emit self->paymentOpenedChanged();
                }
            } else if (status == u"ok") {
                toast().show(message.value_or(QStringLiteral("اشتراک شما فعال شد!")));
                if (session) {
                    auto refreshing = session->refreshUser();
                    co_await std::move(refreshing);
                }
                if (self)
                    emit self->closeRequested();
            } else {
                toast().show(message.value_or(QStringLiteral("مشکلی پیش آمد!")));
            }
        },
        {.whenGone = WhenGone::AnswerAndToast});
    co_await std::move(action);
}

QCoro::Task<> CheckoutState::checkResult()
{
    // checking_ is separate from busy_, though both are announced by busyChanged.
    if (checking_ || !session_)
        co_return;
    // Taken before the wait, as this object may be destroyed during it.
    QPointer<CheckoutState> self(this);
    checking_ = true;
    emit busyChanged();
    auto refreshing = session_->refreshUser();
    const std::optional<UserInfo> user = co_await std::move(refreshing);
    // Without a payment opened from this dialog there is nothing to confirm.
    if (self && self->before_ && purchaseTookEffect(*self->before_, SubscriptionMark::of(user))) {
        toast().show(QStringLiteral("اشتراک شما فعال است"));
        if (self)
            emit self->closeRequested();
    } else {
        toast().show(QStringLiteral("پرداخت هنوز تایید نشده است"));
    }
    // Tested again because a handler of closeRequested may have deleted the dialog. The flag is
    // cleared after either outcome, so another check can start.
    if (self) {
        self->checking_ = false;
        emit self->busyChanged();
    }
}

} // namespace velmora
