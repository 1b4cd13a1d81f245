#pragma once

#include "core/json/models.h"

#include <functional>
#include <optional>

namespace velmora {

// What the account pages use of the session, the router and the clipboard,
// replaceable so that tests record calls and start nothing. The defaults
// go to the running Session, RouterContext and the system clipboard.
struct AccountServices
{
    std::function<std::optional<UserInfo>()> user;
    std::function<bool()> freeMode;
    // Reads the user again without waiting (Session::refreshUser).
    std::function<void()> refreshUser;
    std::function<void()> signOut;
    // Swaps the current page for a location (AppRouter::replace).
    std::function<void(const QString &location)> replacePage;
    std::function<void(const QString &text)> copyText;
    // The route map of the session.
    std::function<QString(const QString &key)> route;
};
AccountServices &accountServices();
// Puts the defaults back.
void resetAccountServices();

} // namespace velmora
