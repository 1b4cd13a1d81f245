/*
 * Keeps the token, the user and a version number of the sign-in state, and publishes them to other
 * code through a SessionLink of callbacks. signIn() and signOut() first bring the global token,
 * the stored token and the members into line, then call authChanged(), which announces the new
 * state. refreshUser() replaces only the user, so it leaves the version alone.
 */
#include "state/session.h"

#include "core/base/appinfo.h"
#include "core/store/tokenstore.h"
#include "core/system/presence.h"

namespace velmora {

namespace {
QPointer<Session> &currentSession()
{
    static QPointer<Session> session;
    return session;
}
} // namespace

Session::Session(BootResult result, QObject *parent)
    : QObject(parent), settings_(std::move(result.settings)), token_(std::move(result.token)),
      user_(std::move(result.user))
{
    currentSession() = this;
    link_.authVersion = [this] { return authVersion_; };
    link_.isLoggedIn = [this] { return isLoggedIn(); };
    link_.route = [this](const QString &key) { return settings_.appRouts.value(key); };
    sessionLink = &link_;
    restartPresence();
}

Session::~Session()
{
    if (currentSession() == this)
        currentSession() = nullptr;
}

Session *Session::current()
{
    return currentSession();
}

QString Session::userName() const
{
    if (!user_)
        return {};
    return user_->displayName().value_or(user_->userLogin().value_or(QString()));
}

void Session::restartPresence()
{
    startPresence(settings_.appRouts.value(QStringLiteral("user-status")).value_or(QString()));
}

QCoro::Task<bool> Session::signIn(QString token)
{
    QPointer<Session> self(this);
    // Set before the fetch starts, so that the candidate token is the global one while its user is
    // asked for; a failure puts token_ back.
    authToken = token;
    auto asking = fetchUser(settings_.appRouts);
    std::optional<UserInfo> user = co_await std::move(asking);
    // The session can be destroyed during the wait, so no member may be touched before this check.
    if (!self)
        co_return false;
    if (!user) {
        authToken = token_;
        co_return false;
    }
    storeToken(token);
    token_ = token;
    user_ = std::move(user);
    authChanged();
    co_return true;
}

void Session::signOut()
{
    authToken.clear();
    removeStoredToken();
    token_.clear();
    user_.reset();
    authChanged();
}

QCoro::Task<std::optional<UserInfo>> Session::refreshUser()
{
    if (!isLoggedIn())
        co_return std::nullopt;
    QPointer<Session> self(this);
    auto asking = fetchUser(settings_.appRouts);
    std::optional<UserInfo> user = co_await std::move(asking);
    if (user && self) {
        user_ = user;
        emit changed();
    }
    co_return user;
}

void Session::authChanged()
{
    // Raised before the signals, so that listeners already read the new number.
    ++authVersion_;
    restartPresence();
    emit changed();
    link_.notify();
}

} // namespace velmora
