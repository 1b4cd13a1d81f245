#include "pages/account/profilestate.h"

#include "ui/pageaction.h"

#include "core/base/tasks.h"
#include "core/json/coercion.h"
#include "core/json/jsonvariant.h"
#include "core/net/request.h"
#include "core/query/actions.h"
#include "state/session.h"
#include "ui/approuter.h"
#include "ui/dialogservice.h"
#include "ui/toastcontroller.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

#include <algorithm>

namespace velmora {

namespace {

AccountServices defaults()
{
    AccountServices s;
    s.user = []() -> std::optional<UserInfo> {
        Session *session = Session::current();
        return session ? session->user() : std::nullopt;
    };
    s.freeMode = [] {
        Session *session = Session::current();
        return session && session->freeMode();
    };
    s.refreshUser = [] {
        if (Session *session = Session::current())
            spawn([](QPointer<Session> session) -> QCoro::Task<> {
                if (session)
                    co_await session->refreshUser();
            }(session));
    };
    s.signOut = [] {
        if (Session *session = Session::current())
            session->signOut();
    };
    s.replacePage = [](const QString &location) {
        if (AppRouter *router = RouterScope::instance()->router())
            router->replace(location);
    };
    s.copyText = [](const QString &text) {
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(text);
    };
    s.route = [](const QString &key) {
        // A missing key sends to an empty address, which fails like any request.
        return sessionLink ? sessionLink->route(key).value_or(QString()) : QString();
    };
    return s;
}

} // namespace

AccountServices &accountServices()
{
    static AccountServices services = defaults();
    return services;
}

void resetAccountServices()
{
    accountServices() = defaults();
}

ProfileSummary ProfileSummary::of(const UserInfo &user)
{
    ProfileSummary s;
    s.name = user.displayName().value_or(user.userLogin().value_or(QString()));
    if (!s.name.isEmpty()) {
        // The first character whole, a surrogate pair included.
        const char32_t first = s.name.toUcs4().front();
        s.avatarLetter = QString::fromUcs4(&first, 1).toUpper();
    }
    QStringList contact;
    if (auto email = user.userEmail())
        contact << *email;
    if (auto phone = user.phone())
        contact << *phone;
    s.contactLine = contact.join(QStringLiteral(" · "));
    s.vip = user.vipUser();
    s.vipTitle = s.vip ? QStringLiteral("اشتراک ویژه فعال است") : QStringLiteral("اشتراک ویژه ندارید");
    s.vipButton = s.vip ? QStringLiteral("تمدید اشتراک") : QStringLiteral("خرید اشتراک");
    if (s.vip) {
        if (const std::optional<VipInfo> info = user.vipInfo()) {
            if (auto expire = info->expire())
                s.expireLine = QStringLiteral("اعتبار تا ") + *expire;
            if (auto percent = info->expirePercent())
                s.progress = std::clamp(*percent / 100.0, 0.0, 1.0);
        }
    }
    s.inviteCode = user.inviteCode().value_or(QString());
    s.favorites = user.favoriteCount();
    s.comments = user.commentsCount();
    s.tickets = user.ticketsCount();
    s.requests = user.requestsCount();
    return s;
}

// ---- the dashboard ----

ProfileState::ProfileState(QObject *parent) : QObject(parent)
{
    if (Session *session = Session::current())
        connect(session, &Session::changed, this, &ProfileState::sync);
    sync();
    if (const auto &refresh = accountServices().refreshUser)
        refresh();
}

void ProfileState::sync()
{
    const AccountServices &services = accountServices();
    user_ = services.user ? services.user() : std::nullopt;
    summary_ = user_ ? ProfileSummary::of(*user_) : ProfileSummary{};
    freeMode_ = services.freeMode && services.freeMode();
    emit changed();
}

QVariant ProfileState::user() const
{
    return user_ ? jsonToVariant(user_->json()) : QVariant();
}

void ProfileState::copyInvite()
{
    if (summary_.inviteCode.isEmpty())
        return;
    if (const auto &copy = accountServices().copyText)
        copy(summary_.inviteCode);
    toast().show(QStringLiteral("کد معرف کپی شد"));
}

void ProfileState::signOut()
{
    spawn(confirmSignOut());
}

QCoro::Task<> ProfileState::confirmSignOut()
{
    if (signingOut_)
        co_return;
    signingOut_ = true;
    QPointer<ProfileState> self(this);
    auto question = DialogService::instance()->confirm(
        QStringLiteral("خروج"), QStringLiteral("از حساب کاربری خارج می‌شوید؟"),
        QStringLiteral("برای استفاده دوباره از امکانات حساب باید دوباره وارد شوید."));
    const bool confirmed = co_await std::move(question);
    if (!self)
        co_return;
    self->signingOut_ = false;
    if (!confirmed)
        co_return;
    const AccountServices &services = accountServices();
    if (services.signOut)
        services.signOut();
    if (services.replacePage)
        services.replacePage(QStringLiteral("/"));
}

// ---- the edit form ----

ProfileEditState::ProfileEditState(QObject *parent) : QObject(parent) { }

void ProfileEditState::setUser(const QVariant &user)
{
    user_ = user;
    emit userChanged();
    const Json json = variantToJson(user);
    if (json.is_object())
        setUser(UserInfo::fromJson(makeRef(json)));
}

void ProfileEditState::setUser(const UserInfo &user)
{
    // The same account keeps what was typed; another one starts anew.
    if (filled_ && user.id() == userId_)
        return;
    filled_ = true;
    userId_ = user.id();
    displayname_ = user.displayName().value_or(QString());
    firstname_ = user.firstName().value_or(QString());
    lastname_ = user.lastName().value_or(QString());
    phone_ = user.phone().value_or(QString());
    password_.clear();
    rpassword_.clear();
    emit fieldsChanged();
}

void ProfileEditState::setField(QString &field, const QString &value)
{
    if (field != value) {
        field = value;
        emit fieldsChanged();
    }
}

Json ProfileEditState::fields() const
{
    Json body = Json::object();
    body["displayname"] = toStd(displayname_);
    body["firstname"] = toStd(firstname_);
    body["lastname"] = toStd(lastname_);
    body["phone"] = toStd(phone_);
    body["password"] = toStd(password_);
    body["Rpassword"] = toStd(rpassword_);
    return body;
}

void ProfileEditState::save()
{
    spawn(submit());
}

QCoro::Task<> ProfileEditState::submit()
{
    const AccountServices &services = accountServices();
    PostOptions options;
    options.body = fields();
    const QString url = services.route ? services.route(QStringLiteral("edit-profile")) : QString();
    auto action = runPageAction(
        this, &ProfileEditState::busy_, &ProfileEditState::busyChanged,
        [url, options = std::move(options)]() mutable { return post(url, std::move(options)); },
        [](ProfileEditState *self, const Json &answer) {
            const ActionAnswer outcome = readAction(answer, QStringLiteral("اطلاعات ذخیره شد"));
            toast().show(outcome.toast);
            if (!outcome.refused) {
                self->password_.clear();
                self->rpassword_.clear();
                emit self->fieldsChanged();
                if (const auto &refresh = accountServices().refreshUser)
                    refresh();
            }
        });
    co_await std::move(action);
}

// ---- the deletion ----

void DeleteAccountState::setPassword(const QString &password)
{
    if (password_ != password) {
        password_ = password;
        emit changed();
    }
}

void DeleteAccountState::send()
{
    spawn(submit());
}

QCoro::Task<> DeleteAccountState::submit()
{
    if (!canSubmit())
        co_return;
    const AccountServices &services = accountServices();
    const QString url = services.route ? services.route(QStringLiteral("delete-account")) : QString();
    const Json body{{"password", toStd(password_)}};
    auto action = runPageAction(
        this, &DeleteAccountState::busy_, &DeleteAccountState::changed,
        [url, body] {
            PostOptions options;
            options.body = body;
            return post(url, std::move(options));
        },
        [](DeleteAccountState *self, const Json &answer) {
            if (boolean(field(answer, "error"))) {
                toast().show(text(field(answer, "message")).value_or(QStringLiteral("رمز عبور اشتباه است")));
                return;
            }
            toast().show(text(field(answer, "message")).value_or(QStringLiteral("حساب کاربری حذف شد")));
            if (self)
                emit self->deleted();
            const AccountServices &now = accountServices();
            if (now.signOut)
                now.signOut();
            if (now.replacePage)
                now.replacePage(QStringLiteral("/"));
        },
        {.whenGone = WhenGone::AnswerAndToast});
    co_await std::move(action);
}

} // namespace velmora
