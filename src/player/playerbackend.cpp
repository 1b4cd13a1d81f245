/*
 * Hands an asynchronous reply to the coroutine waiting for it, turns a failed property set into an
 * exception, and gives back-ends a video wait that ends at once.
 */
#include "player/playerbackend.h"

namespace velmora {

void PlayerReply::complete(int errorCode, QString text, QVariant value)
{
    if (done_)
        return;
    done_ = true;
    error = errorCode;
    errorText = std::move(text);
    result = std::move(value);
    // The waiter is taken out first, since the resumed coroutine runs inside this call.
    if (auto waiter = std::exchange(waiter_, {}))
        waiter.resume();
}

void throwSetFailure(const QString &name, int code, const QString &text)
{
    const QString message = QStringLiteral("set ") + name + QStringLiteral(": ") + text;
    if (code == propertyNotFoundCode)
        throw MissingPropertyError(message);
    throw PlayerError(message);
}

QCoro::Task<> PlayerBackend::videoReady()
{
    co_return;
}

} // namespace velmora
