#pragma once

#include "core/base/json.h"
#include "pages/account/vip.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace velmora {

class Session;

// The subscription of a user at one moment, as far as a purchase changes it.
struct SubscriptionMark
{
    bool active = false;
    std::optional<QString> end;

    static SubscriptionMark of(const std::optional<UserInfo> &user);
};

// Whether a purchase took effect between the two marks: a subscription now
// where there was none, or an end later than before. Ends are compared by
// their numbers in order ("1404/12/29", "2027-01-15T10:00:00"); an end that
// holds none counts as moved when its text changed.
bool purchaseTookEffect(const SubscriptionMark &before, const SubscriptionMark &after);

// The checkout of one plan: the sign-in prompt for a guest; for a signed-in
// user the discount code, the amount to pay and the purchase, whose payment
// page opens in the browser. After that the dialog waits: each time the
// application becomes active again the user is read again (so a paid
// subscription shows everywhere), and "بررسی وضعیت پرداخت" checks it.
//
// The check compares the user read again with the subscription noted when
// the payment page first opened: a renewal shows as an end that moved later,
// a first purchase as a subscription that was not there. A user who had one
// all along has not paid just because it is still there.
class CheckoutState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap plan READ planMap WRITE setPlan NOTIFY planChanged)
    Q_PROPERTY(QString headline READ headline NOTIFY planChanged)
    Q_PROPERTY(QString access READ access NOTIFY planChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(bool applied READ applied NOTIFY amountChanged)
    Q_PROPERTY(bool canApply READ canApply NOTIFY codeChanged)
    Q_PROPERTY(QString amountText READ amountText NOTIFY amountChanged)
    Q_PROPERTY(QString listPriceText READ listPriceText NOTIFY amountChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool checking READ checking NOTIFY busyChanged)
    Q_PROPERTY(bool paymentOpened READ paymentOpened NOTIFY paymentOpenedChanged)

public:
    explicit CheckoutState(QObject *parent = nullptr);
    CheckoutState(Session *session, QObject *parent);

    const Plan &plan() const { return plan_; }
    QVariantMap planMap() const { return plan_.toVariant(); }
    void setPlan(const QVariantMap &plan);
    void setPlan(const Plan &plan);
    // "اشتراک " name " · " duration.
    QString headline() const;
    // days " روز دسترسی کامل به پخش و دانلود".
    QString access() const;
    bool signedIn() const;
    QString code() const { return code_; }
    void setCode(const QString &code);
    bool applied() const { return applied_.has_value(); }
    QString appliedCode() const { return applied_ ? applied_->code : QString(); }
    bool canApply() const;
    // The amount to pay: the applied code's price when it brought one, else
    // the plan's price to pay.
    QString amountValue() const;
    QString amountText() const { return toman(amountValue()); }
    // The plan's list price, struck through, when it is above the amount.
    QString listPriceText() const;
    bool busy() const { return busy_; }
    bool checking() const { return checking_; }
    bool paymentOpened() const { return paymentOpened_; }

    // "اعمال", Enter in the code box; "حذف کد"; "پرداخت" and "باز کردن دوباره
    // درگاه"; "بررسی وضعیت پرداخت". Ignored while their request runs.
    Q_INVOKABLE void startApply();
    Q_INVOKABLE void removeCode();
    Q_INVOKABLE void startPay();
    Q_INVOKABLE void startCheck();
    // The application window has the focus again.
    Q_INVOKABLE void windowFocused();

    QCoro::Task<> applyCode();
    QCoro::Task<> pay();
    QCoro::Task<> checkResult();

signals:
    void planChanged();
    void signedInChanged();
    void codeChanged();
    void amountChanged();
    void busyChanged();
    void paymentOpenedChanged();
    // The dialog should close (a purchase without a gateway, a paid check).
    void closeRequested();

private:
    struct Applied
    {
        QString code;
        std::optional<QString> price;
    };
    QString routeOf(const QString &key) const;

    QPointer<Session> session_;
    Plan plan_;
    QString code_;
    std::optional<Applied> applied_;
    bool busy_ = false;
    bool checking_ = false;
    bool paymentOpened_ = false;
    // Noted before the payment first opens.
    std::optional<SubscriptionMark> before_;
};

} // namespace velmora
