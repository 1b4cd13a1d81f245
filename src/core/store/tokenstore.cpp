/*
 * Keeps one token in the shared storage under a single key and passes it through the platform's
 * secret protector on the way in and out; with no storage, reading gives the empty text and
 * writing or removing does nothing.
 */
#include "core/store/tokenstore.h"

#include "core/base/applog.h"
#include "core/store/storage.h"
#include "platform/platform.h"

namespace velmora {

namespace {
const QString tokenKey = QStringLiteral("userToken");
}

QString readStoredToken()
{
    if (!storage)
        return {};
    const QString stored = storage->getString(tokenKey);
    if (stored.isEmpty())
        return {};
    const auto &protector = platform::secretProtector();
    if (!protector.isProtected(stored)) {
        storage->set(tokenKey, toStd(protector.protect(stored)));
        return stored;
    }
    const auto token = protector.unprotect(stored);
    if (!token) {
        AppLog::write(QStringLiteral("stored token could not be recovered"));
        // Dropped so that later reads end at the empty check above instead of failing and logging
        // again.
        storage->remove(tokenKey);
        return {};
    }
    return *token;
}

void storeToken(const QString &token)
{
    if (storage)
        storage->set(tokenKey, toStd(platform::secretProtector().protect(token)));
}

void removeStoredToken()
{
    if (storage)
        storage->remove(tokenKey);
}

} // namespace velmora
