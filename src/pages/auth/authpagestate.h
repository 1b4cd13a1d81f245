#pragma once

#include "core/base/json.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

namespace velmora {

class Session;

// How long one step of the resend countdown lasts (tests shrink it).
struct AuthTiming
{
    static inline std::chrono::milliseconds tick{1000};
    // The countdown after a code was sent.
    static constexpr int resendSeconds = 120;
};

// The sign-in page: its mode, the phone and code steps, the form fields and
// the one request that runs at a time. Every road that yields a token ends
// in finish(), which signs the session in and leaves the page. Answers that
// arrive after the page is gone change nothing and navigate nowhere.
class AuthPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Mode mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString phoneText READ phoneText WRITE setPhoneText NOTIFY phoneTextChanged)
    Q_PROPERTY(QString phone READ phone NOTIFY stepChanged)
    Q_PROPERTY(bool codeSent READ codeSent NOTIFY stepChanged)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(int countdown READ countdown NOTIFY countdownChanged)
    Q_PROPERTY(QString resendWait READ resendWait NOTIFY countdownChanged)
    Q_PROPERTY(QString title READ title NOTIFY modeChanged)
    Q_PROPERTY(bool showTabs READ showTabs NOTIFY modeChanged)
    Q_PROPERTY(QString supportUrl READ supportUrl CONSTANT)
    Q_PROPERTY(QString supportLabel READ supportLabel CONSTANT)

public:
    enum Mode { Otp, Password, Quick, Register, Reset };
    Q_ENUM(Mode)
    // What a button or an Enter of the page starts.
    enum Action {
        SendLoginCode,
        StartReset,
        ResendLoginCode,
        ResendResetCode,
        VerifyLogin,
        PasswordLogin,
        QuickLogin,
        SubmitRegistration,
        FinishReset
    };
    Q_ENUM(Action)

    // The page of the process's session.
    explicit AuthPageState(QObject *parent = nullptr);
    AuthPageState(Session *session, QObject *parent);
    ~AuthPageState() override;

    Mode mode() const { return mode_; }
    bool busy() const { return busy_; }
    QString phoneText() const { return phoneText_; }
    void setPhoneText(const QString &text);
    QString phone() const { return phone_; }
    bool codeSent() const { return codeSent_; }
    QString code() const { return code_; }
    void setCode(const QString &code);
    int countdown() const { return countdown_; }
    // "ارسال مجدد تا N ثانیه دیگر" while the countdown runs, else empty.
    QString resendWait() const;
    QString title() const;
    bool showTabs() const { return mode_ == Otp || mode_ == Password || mode_ == Quick; }
    QString supportUrl() const;
    QString supportLabel() const;

    // The text of a form field ("username", "password", "rpassword",
    // "email", "phone", "invite", "quick").
    Q_INVOKABLE QString field(const QString &name) const { return fields_.value(name); }
    Q_INVOKABLE void setField(const QString &name, const QString &text);

    // A tab, "ثبت‌نام کنید", "رمز عبور را فراموش کرده‌ام" or "بازگشت به
    // ورود".
    Q_INVOKABLE void switchMode(velmora::AuthPageState::Mode mode);
    // "تغییر شماره": back to the phone step, everything else kept.
    Q_INVOKABLE void changeNumber();
    // A button or Enter; ignored while a request runs.
    Q_INVOKABLE void start(velmora::AuthPageState::Action action);
    // The code boxes are full (the sign-in code step only).
    Q_INVOKABLE void codeCompleted();
    // Opens the support address in the browser.
    Q_INVOKABLE void openSupport();
    // After the first frame: a signed-in user goes to the profile instead.
    Q_INVOKABLE void leaveIfSignedIn();

    // The actions, awaitable for tests.
    QCoro::Task<> sendOtp(QString purpose);
    QCoro::Task<> verifyLogin();
    QCoro::Task<> loginWithPassword();
    QCoro::Task<> quickLogin();
    QCoro::Task<> registerUser();
    QCoro::Task<> startReset();
    QCoro::Task<> finishReset();

signals:
    void modeChanged();
    void busyChanged();
    void phoneTextChanged();
    void stepChanged();
    void codeChanged();
    void countdownChanged();
    // Every field may have a new text (a mode change empties them).
    void fieldsChanged();

private:
    QString routeOf(const QString &key) const;
    void setBusy(bool busy);
    void showCodeStep(const QString &number);
    void startCountdown(int seconds);
    void tick();
    // The common form request: busy while it runs, a failure toasted; the
    // answer, or none after a failure or when the page is gone.
    QCoro::Task<std::optional<Json>> call(QString key, Json fields);
    QCoro::Task<> finish(std::optional<QString> token);

    QPointer<Session> session_;
    Mode mode_ = Password;
    bool busy_ = false;
    QString phoneText_;
    QString phone_;
    bool codeSent_ = false;
    QString code_;
    int countdown_ = 0;
    QTimer countdownTimer_;
    QHash<QString, QString> fields_;
};

} // namespace velmora
