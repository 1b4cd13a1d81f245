/*
 * Turns the session's user into ready-made texts and numbers for the dashboard and handles copying
 * the invite code and signing out. sync() is the one place where user_, summary_ and freeMode_ are
 * set, and it ends with changed(), so the getters agree with each other. It runs at construction
 * and at each session change. The account actions go through functions in accountServices(), each
 * tested before it is called.
 */
#include "pages/account/profilestate.h"

#include "core/base/tasks.h"
#include "core/json/coercion.h"
#include "core/json/jsonvariant.h"
#include "core/net/request.h"
#include "core/query/actions.h"
#include "state/session.h"
#include "ui/approuter.h"
#include "ui/dialogservice.h"
#include "ui/pageaction.h"
#include "ui/toastcontroller.h"

#include <QPointer>

#include <algorithm>

namespace velmora {

ProfileSummary ProfileSummary::of(const UserInfo &user)
{
    ProfileSummary s;
    // The login name steps in when the display name is absent; one that is present but empty is
    // kept.
    s.name = user.displayName().value_or(user.userLogin().value_or(QString()));
    // front() needs at least one character, so an empty name leaves the letter empty.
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
            // The percentage becomes a fraction within the bar: 40 gives 0.4 and 130 gives 1.0.
            // Without a percentage progress stays unset and hasProgress() is false.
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

ProfileState::ProfileState(QObject *parent) : QObject(parent)
{
    // Connected before the refresh below, so a session change it causes leads to another sync().
    if (Session *session = Session::current())
        connect(session, &Session::changed, this, &ProfileState::sync);
    // Shows what the session already holds, without waiting for the refresh.
    sync();
    if (const auto &refresh = accountServices().refreshUser)
        refresh();
}

void ProfileState::sync()
{
    const AccountServices &services = accountServices();
    user_ = services.user ? services.user() : std::nullopt;
    // Built from the user just read. Without one the summary returns to its defaults, so nothing
    // of the last account remains.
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
    // A second click while the question is open does not ask again.
    if (signingOut_)
        co_return;
    signingOut_ = true;
    // The page can be destroyed while the question waits; after the co_await no member may be
    // touched before this pointer is checked.
    QPointer<ProfileState> self(this);
    auto question = DialogService::instance()->confirm(
        QStringLiteral("خروج"), QStringLiteral("از حساب کاربری خارج می‌شوید؟"),
        QStringLiteral("برای استفاده دوباره از امکانات حساب باید دوباره وارد شوید."));
    const bool confirmed = co_await std::move(question);
    if (!self)
        co_return;
    // Released before the answer is looked at, so a declined question can be asked again.
    self->signingOut_ = false;
    if (!confirmed)
        co_return;
    const AccountServices &services = accountServices();
    if (services.signOut)
        services.signOut();
    if (services.replacePage)
        services.replacePage(QStringLiteral("/"));
}

} // namespace velmora
