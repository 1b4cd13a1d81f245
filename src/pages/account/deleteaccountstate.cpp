/*
 * Holds the typed password and turns it into a delete request. send() hands submit() to spawn;
 * submit() stops unless canSubmit() holds, then passes the request and the answer handler to
 * runPageAction along with busy_ and changed. A refused answer ends in a toast, an accepted one
 * also closes the dialog, signs out and goes to the home page.
 */
#include "pages/account/deleteaccountstate.h"

#include "core/base/tasks.h"
#include "core/json/coercion.h"
#include "core/json/jsonvariant.h"
#include "core/net/request.h"
#include "core/query/actions.h"
#include "pages/account/accountservices.h"
#include "state/session.h"
#include "ui/approuter.h"
#include "ui/dialogservice.h"
#include "ui/pageaction.h"
#include "ui/toastcontroller.h"

namespace velmora {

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
    // The body is a copy, so typing in the field afterwards does not alter the request already
    // prepared.
    const Json body{{"password", toStd(password_)}};
    auto action = runPageAction(
        this, &DeleteAccountState::busy_, &DeleteAccountState::changed,
        [url, body] {
            PostOptions options;
            options.body = body;
            return post(url, std::move(options));
        },
        [](DeleteAccountState *self, const Json &answer) {
            // A refusal returns here, before deleted() and the sign-out, so the dialog stays open
            // for another try.
            if (boolean(field(answer, "error"))) {
                toast().show(text(field(answer, "message")).value_or(QStringLiteral("رمز عبور اشتباه است")));
                return;
            }
            toast().show(text(field(answer, "message")).value_or(QStringLiteral("حساب کاربری حذف شد")));
            // The dialog may be gone when the answer comes, hence the check; the sign-out below
            // must still happen, so it does not depend on self.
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
