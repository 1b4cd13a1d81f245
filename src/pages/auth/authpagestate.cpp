/*
 * Runs the sign-in page as a set of coroutines behind one busy flag. The views fill phoneText_,
 * code_ and fields_, then start() or codeCompleted() spawns an action, which checks its input,
 * sends a form through call() or its own page action, and reads the answer. Sending a code leads
 * to the code step and starts the countdown; a successful answer with a token goes on to finish().
 * Since the page can be destroyed during an await, an action that touches it afterwards first
 * checks a QPointer taken before.
 */
#include "pages/auth/authpagestate.h"

#include "core/base/tasks.h"
#include "core/json/coercion.h"
#include "core/json/models.h"
#include "core/net/request.h"
#include "core/query/actions.h"
#include "core/system/externalapps.h"
#include "pages/auth/authrules.h"
#include "state/session.h"
#include "ui/approuter.h"
#include "ui/pageaction.h"
#include "ui/routerscope.h"
#include "ui/toastcontroller.h"

namespace velmora {

namespace {
const QString signInFailed = QStringLiteral("ورود انجام نشد، دوباره تلاش کنید");

QString fallback(const std::optional<QString> &message, const QString &text)
{
    return message.value_or(text);
}

// Whether the sign-in page is the entry on top, the only one it may leave.
bool showsSignIn(const AppRouter *router)
{
    return router->current().path() == QLatin1String("/auth");
}
} // namespace

AuthPageState::AuthPageState(QObject *parent) : AuthPageState(Session::current(), parent) { }

AuthPageState::AuthPageState(Session *session, QObject *parent) : QObject(parent), session_(session)
{
    countdownTimer_.setInterval(AuthTiming::tick);
    connect(&countdownTimer_, &QTimer::timeout, this, &AuthPageState::tick);
}

AuthPageState::~AuthPageState() = default;

void AuthPageState::setPhoneText(const QString &text)
{
    if (phoneText_ == text)
        return;
    phoneText_ = text;
    emit phoneTextChanged();
}

void AuthPageState::setCode(const QString &code)
{
    if (code_ == code)
        return;
    code_ = code;
    emit codeChanged();
}

// Emits no fieldsChanged: that signal is for texts changed from this side, as switchMode() does
// when it empties them.
void AuthPageState::setField(const QString &name, const QString &text)
{
    fields_.insert(name, text);
}

QString AuthPageState::resendWait() const
{
    if (countdown_ <= 0)
        return {};
    return QStringLiteral("ارسال مجدد تا ") + QString::number(countdown_) + QStringLiteral(" ثانیه دیگر");
}

QString AuthPageState::title() const
{
    switch (mode_) {
    case Register: return QStringLiteral("ساخت حساب کاربری");
    case Reset: return QStringLiteral("بازیابی رمز عبور");
    default: return QStringLiteral("ورود به حساب");
    }
}

QString AuthPageState::supportUrl() const
{
    return session_ ? session_->settings().supportTelegram.value_or(QString()) : QString();
}

QString AuthPageState::supportLabel() const
{
    const auto label = session_ ? session_->settings().supportLabel : std::nullopt;
    return label.value_or(QStringLiteral("پشتیبانی"));
}

QString AuthPageState::routeOf(const QString &key) const
{
    return session_ ? session_->settings().appRouts.value(key).value_or(QString()) : QString();
}

void AuthPageState::setBusy(bool busy)
{
    if (busy_ == busy)
        return;
    busy_ = busy;
    emit busyChanged();
}

// Starts the chosen form from empty: code, step and field texts are reset, even when the mode
// stays the same. phoneText_, phone_ and a running countdown are kept, so switching tabs does not
// lift the wait before a resend.
void AuthPageState::switchMode(Mode mode)
{
    mode_ = mode;
    codeSent_ = false;
    setCode({});
    for (auto it = fields_.begin(); it != fields_.end(); ++it)
        it.value().clear();
    emit modeChanged();
    emit stepChanged();
    emit fieldsChanged();
}

void AuthPageState::changeNumber()
{
    if (!codeSent_)
        return;
    codeSent_ = false;
    emit stepChanged();
}

void AuthPageState::showCodeStep(const QString &number)
{
    // The number is stored before stepChanged goes out, because that is also the notify signal of
    // phone. Clearing the code lets the step open with empty boxes.
    phone_ = number;
    setCode({});
    codeSent_ = true;
    emit stepChanged();
}

void AuthPageState::startCountdown(int seconds)
{
    countdownTimer_.stop();
    countdown_ = seconds;
    emit countdownChanged();
    // Read again at each start so that a changed AuthTiming::tick takes effect; stopping the timer
    // first gives the first step its full length.
    countdownTimer_.setInterval(AuthTiming::tick);
    countdownTimer_.start();
}

void AuthPageState::tick()
{
    --countdown_;
    // Stops at 0, where resendWait() turns empty and start() accepts a resend again; from 120 that
    // takes 120 ticks.
    if (countdown_ < 1)
        countdownTimer_.stop();
    emit countdownChanged();
}

void AuthPageState::start(Action action)
{
    if (busy_)
        return;
    switch (action) {
    case SendLoginCode: spawn(sendOtp(QStringLiteral("login"))); break;
    case StartReset: spawn(startReset()); break;
    case ResendLoginCode:
    case ResendResetCode:
        if (countdown_ <= 0)
            spawn(sendOtp(action == ResendLoginCode ? QStringLiteral("login") : QStringLiteral("reset")));
        break;
    case VerifyLogin: spawn(verifyLogin()); break;
    case PasswordLogin: spawn(loginWithPassword()); break;
    case QuickLogin: spawn(quickLogin()); break;
    case SubmitRegistration: spawn(registerUser()); break;
    case FinishReset: spawn(finishReset()); break;
    }
}

void AuthPageState::codeCompleted()
{
    // The mode matters because the reset form has a code too, and there the new password must
    // still go with it. This path does not pass through start(), so the busy check is the one in
    // verifyLogin().
    if (mode_ == Otp && codeSent_)
        spawn(verifyLogin());
}

void AuthPageState::openSupport()
{
    const QString url = supportUrl();
    if (!url.isEmpty())
        spawn(openExternal(url));
}

void AuthPageState::leaveIfSignedIn()
{
    // The user may have moved on before this runs, so the page is replaced when it is on top and
    // left alone otherwise.
    if (session_ && session_->isLoggedIn())
        if (AppRouter *router = RouterScope::instance()->router(); router && showsSignIn(router))
            router->replace(QStringLiteral("/profile"));
}

QCoro::Task<std::optional<Json>> AuthPageState::call(QString key, Json fields)
{
    const QString url = routeOf(key);
    std::optional<Json> answer;
    auto action = runPageAction(
        this, &AuthPageState::busy_, &AuthPageState::busyChanged,
        [url, fields = std::move(fields)] { return postForm(url, fields); },
        [&answer](AuthPageState *, const Json &reply) { answer = reply; }, {.whenGone = WhenGone::Toast});
    // The handler writes into a local of this coroutine, which stays alive because the action is
    // awaited to its end. Nothing after this line touches the page, which may be gone. If the
    // handler did not run, answer is still empty.
    co_await std::move(action);
    co_return answer;
}

QCoro::Task<> AuthPageState::sendOtp(QString purpose)
{
    if (busy_)
        co_return;
    const QString number = normalizeDigits(phoneText_);
    if (!isMobileNumber(number)) {
        toast().show(QStringLiteral("شماره موبایل معتبر نیست"));
        co_return;
    }
    QPointer<AuthPageState> self(this);
    auto calling =
        call(QStringLiteral("send-otp"), Json{{"phone", number.toStdString()}, {"purpose", purpose.toStdString()}});
    const std::optional<Json> answer = co_await std::move(calling);
    if (!self || !answer)
        co_return;
    const AuthResponse r = AuthResponse::fromJson(*answer);
    if (r.error) {
        // The service still holds a valid code for the number.
        if (r.remaining && *r.remaining > 0 && !r.used) {
            // The service's remaining time replaces the usual 120 seconds, and the page moves on
            // as if the code had just been sent. The cap of 86400 seconds, one day, keeps the
            // 64-bit value within an int.
            self->startCountdown(int(std::min<qint64>(*r.remaining, 24 * 3600)));
            self->showCodeStep(number);
        } else {
            toast().show(fallback(r.message, QStringLiteral("خطا در ارسال کد")));
        }
        co_return;
    }
    self->startCountdown(AuthTiming::resendSeconds);
    self->showCodeStep(number);
}

QCoro::Task<> AuthPageState::verifyLogin()
{
    // Full code boxes and a press of the button can both ask for the same check; busy_ stops the
    // second while the first request runs. Fewer than four characters are ignored without a
    // message.
    if (code_.size() < 4 || busy_)
        co_return;
    QPointer<AuthPageState> self(this);
    // Uses phone_, the number the code was requested for, since phoneText_ can be edited after
    // that.
    auto calling =
        call(QStringLiteral("verify-otp-login"), Json{{"phone", phone_.toStdString()}, {"code", code_.toStdString()}});
    const std::optional<Json> answer = co_await std::move(calling);
    if (!self || !answer)
        co_return;
    const AuthResponse r = AuthResponse::fromJson(*answer);
    if (r.error) {
        toast().show(fallback(r.message, QStringLiteral("کد اشتباه است")));
        // A refused code empties the boxes; with resetStage the page also falls back to the phone
        // step, where a new code has to be requested.
        self->setCode({});
        if (r.resetStage) {
            self->codeSent_ = false;
            emit self->stepChanged();
        }
        co_return;
    }
    auto finishing = self->finish(r.token);
    co_await std::move(finishing);
}

QCoro::Task<> AuthPageState::loginWithPassword()
{
    if (busy_)
        co_return;
    const QString name = normalizeDigits(field(QStringLiteral("username")));
    const QString password = field(QStringLiteral("password"));
    if (name.isEmpty() || password.isEmpty())
        co_return;
    QPointer<AuthPageState> self(this);
    // The form has one box for both kinds of name: a mobile number takes the phone route,
    // everything else the token route below.
    if (isMobileNumber(name)) {
        auto calling = call(QStringLiteral("login-with-phone"),
                            Json{{"phone", name.toStdString()}, {"password", password.toStdString()}});
        const std::optional<Json> answer = co_await std::move(calling);
        if (!self || !answer)
            co_return;
        const AuthResponse r = AuthResponse::fromJson(*answer);
        if (r.error) {
            toast().show(fallback(r.message, QStringLiteral("اطلاعات ورود اشتباه است")));
            co_return;
        }
        auto finishing = self->finish(r.token);
        co_await std::move(finishing);
        co_return;
    }
    // User names and e-mail addresses sign in through the token route,
    // without a bearer token; the flag stays set until the sign-in is done.
    const QString url = routeOf(QStringLiteral("authentication"));
    const Json body{{"username", name.toStdString()}, {"password", password.toStdString()}};
    auto action = runPageAction(
        this, &AuthPageState::busy_, &AuthPageState::busyChanged,
        [url, body] {
            PostOptions options;
            options.body = body;
            options.auth = false;
            return post(url, std::move(options));
        },
        [](QPointer<AuthPageState> self, const Json &answer) -> QCoro::Task<> {
            // The velmora:: is needed: inside the class, plain field would find the member that
            // reads form texts. A missing token is passed on as an empty optional, and finish()
            // reports it.
            auto finishing = self->finish(str(velmora::field(answer, "token")));
            co_await std::move(finishing);
        },
        {.whenGone = WhenGone::Toast, .failureText = QStringLiteral("نام کاربری یا رمز عبور اشتباه است")});
    co_await std::move(action);
}

QCoro::Task<> AuthPageState::quickLogin()
{
    if (busy_)
        co_return;
    const QString code = quickLoginCode(field(QStringLiteral("quick")));
    if (code.size() < 6) {
        toast().show(QStringLiteral("کد را کامل وارد کنید"));
        co_return;
    }
    QPointer<AuthPageState> self(this);
    auto calling = call(QStringLiteral("app-quicklogin-redeem"), Json{{"code", code.toStdString()}});
    const std::optional<Json> answer = co_await std::move(calling);
    if (!self || !answer)
        co_return;
    const AuthResponse r = AuthResponse::fromJson(*answer);
    if (!r.error && r.token) {
        auto finishing = self->finish(r.token);
        co_await std::move(finishing);
        co_return;
    }
    toast().show(fallback(r.message, QStringLiteral("کد نامعتبر یا منقضی شده است")));
}

QCoro::Task<> AuthPageState::registerUser()
{
    if (busy_)
        co_return;
    // Some keys differ between form and service: rpassword goes out as Rpassword, invite as
    // inviteCode. The phone alone has its digits normalised.
    const auto f = [this](const char *name) { return field(QString::fromLatin1(name)).toStdString(); };
    Json fields{
        {"username", f("username")},
        {"email", f("email")},
        {"phone", normalizeDigits(field(QStringLiteral("phone"))).toStdString()},
        {"password", f("password")},
        {"Rpassword", f("rpassword")},
        {"inviteCode", f("invite")},
    };
    QPointer<AuthPageState> self(this);
    auto calling = call(QStringLiteral("register-user"), std::move(fields));
    const std::optional<Json> answer = co_await std::move(calling);
    if (!self || !answer)
        co_return;
    const AuthResponse r = AuthResponse::fromJson(*answer);
    if (r.error) {
        toast().show(fallback(r.message, QStringLiteral("ثبت‌نام انجام نشد")));
        co_return;
    }
    // A successful registration may come with or without a token. With one the user is signed in
    // at once; without one the password form opens, emptied by switchMode().
    if (r.token) {
        auto finishing = self->finish(r.token);
        co_await std::move(finishing);
        co_return;
    }
    toast().show(fallback(r.message, QStringLiteral("ثبت‌نام انجام شد؛ وارد شوید")));
    self->switchMode(Password);
}

QCoro::Task<> AuthPageState::startReset()
{
    if (busy_)
        co_return;
    const QString value = normalizeDigits(phoneText_);
    if (isMobileNumber(value)) {
        // busy_ is still clear here, so the same check in sendOtp() lets the call through. From
        // there the reset goes on at the code step.
        auto sending = sendOtp(QStringLiteral("reset"));
        co_await std::move(sending);
        co_return;
    }
    if (!value.contains(u'@')) {
        toast().show(QStringLiteral("شماره موبایل یا ایمیل را درست وارد کنید"));
        co_return;
    }
    // No QPointer is needed here: after the await only the local answer and the toast are used.
    auto calling = call(QStringLiteral("forget-password"), Json{{"email", value.toStdString()}});
    const std::optional<Json> answer = co_await std::move(calling);
    if (!answer)
        co_return;
    // A refusal without a message of its own reads as a failure.
    toast().show(readAction(*answer, QStringLiteral("ایمیل بازیابی ارسال شد")).toast);
}

QCoro::Task<> AuthPageState::finishReset()
{
    if (busy_)
        co_return;
    QPointer<AuthPageState> self(this);
    auto calling = call(QStringLiteral("verify-otp-reset"),
                        Json{{"phone", phone_.toStdString()},
                             {"code", code_.toStdString()},
                             {"password", field(QStringLiteral("password")).toStdString()},
                             {"Rpassword", field(QStringLiteral("rpassword")).toStdString()}});
    const std::optional<Json> answer = co_await std::move(calling);
    if (!self || !answer)
        co_return;
    const AuthResponse r = AuthResponse::fromJson(*answer);
    if (r.error) {
        toast().show(fallback(r.message, QStringLiteral("کد اشتباه است")));
        // A refused code stays in the boxes for a correction unless resetStage is set; the code
        // step itself remains open in both cases.
        if (r.resetStage)
            self->setCode({});
        co_return;
    }
    if (r.token) {
        auto finishing = self->finish(r.token);
        co_await std::move(finishing);
        co_return;
    }
    toast().show(fallback(r.message, QStringLiteral("رمز عبور تغییر کرد؛ وارد شوید")));
    self->switchMode(Password);
}

QCoro::Task<> AuthPageState::finish(std::optional<QString> token)
{
    QPointer<AuthPageState> self(this);
    QPointer<Session> session = session_;
    // Needs a non-empty token and a living session; otherwise the user gets the same toast as for
    // a refused sign-in.
    if (!token || token->isEmpty() || !session) {
        toast().show(signInFailed);
        co_return;
    }
    // No second request starts while the session signs in.
    const bool wasBusy = busy_;
    setBusy(true);
    auto signing = session->signIn(*token);
    const bool signedIn = co_await std::move(signing);
    // Puts back the earlier value instead of false: on the token route this runs inside an action
    // that still holds the flag, and clearing it would let a second request start.
    if (self)
        self->setBusy(wasBusy);
    if (!signedIn) {
        toast().show(signInFailed);
        co_return;
    }
    // Shown even when the page is gone, because the session is signed in all the same; the
    // navigation below needs a living page.
    toast().show(QStringLiteral("با موفقیت وارد شدید"));
    if (!self)
        co_return;
    // A page opened over the sign-in page in the meantime stays where it is.
    AppRouter *router = RouterScope::instance()->router();
    if (router && showsSignIn(router)) {
        // Going back returns to the page that led here; with nothing beneath, the home page takes
        // the place of the sign-in page.
        if (router->canGoBack())
            router->pop();
        else
            router->replace(QStringLiteral("/"));
    }
}

} // namespace velmora
