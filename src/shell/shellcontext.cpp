/*
 * Holds the session for the shell and derives the account and update texts from it on each read,
 * so nothing derived is cached here. start() takes the session, builds the inbox on its link and
 * starts the router; stop() undoes this in one go and is also the first step of a switch to
 * another session. Without a session the getters fall back to signed-out or empty answers.
 */
#include "shell/shellcontext.h"

#include "core/base/applog.h"
#include "shell/shellrules.h"
#include "ui/routerscope.h"
#include "ui/updateprompt.h"

#include <QJSEngine>

namespace velmora {

ShellContext::ShellContext(QObject *parent) : QObject(parent) { }

ShellContext *ShellContext::instance()
{
    static ShellContext *context = new ShellContext();
    return context;
}

ShellContext *ShellContext::create(QQmlEngine *, QJSEngine *)
{
    ShellContext *context = instance();
    // The engine would otherwise own the object and delete it on teardown, leaving the static
    // pointer in instance() dangling.
    QJSEngine::setObjectOwnership(context, QJSEngine::CppOwnership);
    return context;
}

void ShellContext::start(Session *session)
{
    // A repeated start with the same session keeps the inbox and its loaded rows.
    if (!session || session_ == session)
        return;
    stop();
    session_ = session;
    notifications_ = new NotificationsStore(session->link(), this);
    connect(session, &Session::changed, this, &ShellContext::accountChanged);
    RouterScope::instance()->start();
    emit sessionChanged();
    emit accountChanged();
}

void ShellContext::stop()
{
    if (session_)
        disconnect(session_, nullptr, this, nullptr);
    if (notifications_) {
        // deleteLater() waits for the event loop, so dispose() ends the polling and the session
        // connection now. The object itself outlives the signals below, which let bindings move
        // off it.
        notifications_->dispose();
        notifications_->deleteLater();
    }
    // Read before the pointers are cleared. Either one is enough: a session destroyed elsewhere
    // leaves its QPointer null while the inbox still exists.
    const bool had = session_ || notifications_;
    session_ = nullptr;
    notifications_ = nullptr;
    RouterScope::instance()->stop();
    if (had) {
        emit sessionChanged();
        emit accountChanged();
    }
}

QString ShellContext::accountLabel() const
{
    // The namespace is spelled out because the member of the same name hides the free function.
    return session_ ? velmora::accountLabel(session_->isLoggedIn(), session_->user())
                    : velmora::accountLabel(false, std::nullopt);
}

bool ShellContext::accountVip() const
{
    return session_ && accountIsVip(session_->user(), session_->settings().freeMode);
}

bool ShellContext::freeMode() const
{
    return session_ && session_->settings().freeMode;
}

QString ShellContext::appNameFa() const
{
    return velmora::appNameFa(session_ ? session_->settings() : AppSettings{});
}

bool ShellContext::hasUpdate() const
{
    return session_ && optionalUpdate(session_->settings()).has_value();
}

QString ShellContext::updateVersion() const
{
    if (!session_)
        return {};
    const auto offer = optionalUpdate(session_->settings());
    return offer ? offer->version : QString();
}

QString ShellContext::updateTooltip() const
{
    if (!session_)
        return {};
    const auto offer = optionalUpdate(session_->settings());
    return offer ? velmora::updateTooltip(*offer) : QString();
}

void ShellContext::showUpdate(QObject *context)
{
    if (!session_)
        return;
    const AppSettings &settings = session_->settings();
    const auto offer = optionalUpdate(settings);
    // The dialog opens without an optional offer too; it then gets the update endpoint and no page
    // address.
    showUpdateDialog(context, updateEndpoint(settings.appRouts),
                     offer ? std::optional<QString>(offer->url) : std::nullopt);
}

} // namespace velmora
