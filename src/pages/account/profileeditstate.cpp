/*
 * Fills an edit form from a user record, tracks what is typed and posts it. A record assigned to
 * the user property passes through the QVariant setUser() to the UserInfo one, which decides
 * whether the fields are replaced. save() spawns submit(), whose accepted answer clears both
 * passwords and asks for the user again.
 */
#include "pages/account/profileeditstate.h"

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

ProfileEditState::ProfileEditState(QObject *parent) : QObject(parent) { }

void ProfileEditState::setUser(const QVariant &user)
{
    user_ = user;
    emit userChanged();
    // Anything but a JSON object, such as a user not yet there, leaves the fields as they are.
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
    // The field is a reference to one of the members, so a single compare-and-assign serves all
    // six setters.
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
    // The options are moved out of the lambda when it runs, which is why it is mutable and good
    // for one request.
    auto action = runPageAction(
        this, &ProfileEditState::busy_, &ProfileEditState::busyChanged,
        [url, options = std::move(options)]() mutable { return post(url, std::move(options)); },
        [](ProfileEditState *self, const Json &answer) {
            const ActionAnswer outcome = readAction(answer, QStringLiteral("اطلاعات ذخیره شد"));
            toast().show(outcome.toast);
            // After a refusal the typed passwords stay, so the user can correct the form and save
            // again.
            if (!outcome.refused) {
                self->password_.clear();
                self->rpassword_.clear();
                emit self->fieldsChanged();
                // The refreshed record has the same ID, so its arrival does not overwrite the
                // form.
                if (const auto &refresh = accountServices().refreshUser)
                    refresh();
            }
        });
    co_await std::move(action);
}

} // namespace velmora
