/*
 * Holds the one set of functions through which the account pages reach the session, the router and
 * the clipboard. The set is built on first use and handed out by mutable reference, so a replaced
 * member is seen by later callers until the reset. The functions look up their target when called,
 * not when built, so the set may exist before a session or router does.
 */
#include "pages/account/accountservices.h"

#include "core/base/tasks.h"
#include "core/json/coercion.h"
#include "core/json/jsonvariant.h"
#include "core/net/request.h"
#include "core/query/actions.h"
#include "state/session.h"
#include "ui/approuter.h"
#include "ui/dialogservice.h"
#include "ui/pageaction.h"
#include "ui/routerscope.h"
#include "ui/toastcontroller.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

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
        // The session goes in as a parameter because a coroutine keeps its parameters in its own
        // frame, while captures would die with this temporary lambda.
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
    // Assigns into the same object, so references handed out earlier stay valid and see the
    // defaults.
    accountServices() = defaults();
}

} // namespace velmora
