/*
 * Mirrors the session link's login state into a bool; the link is read once, at construction, and
 * without one the state stays signed out.
 */
#include "ui/signinstate.h"

#include "core/boot/seams.h"

namespace velmora {

SignInState::SignInState(QObject *parent) : QObject(parent), link_(sessionLink)
{
    if (link_)
        connect(link_, &SessionLink::changed, this, &SignInState::update);
    update();
}

void SignInState::update()
{
    const bool now = link_ && link_->isLoggedIn();
    if (now == signedIn_)
        return;
    signedIn_ = now;
    emit signedInChanged();
}

} // namespace velmora
