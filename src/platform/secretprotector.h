#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace velmora::platform {

// Keeps secrets (the bearer token) out of the store in the clear where the
// system can protect them for the current user.
class SecretProtector
{
public:
    virtual ~SecretProtector() = default;
    // The form in which the secret is written to the store.
    virtual QString protect(const QString &secret) const = 0;
    // Whether a stored value is already in the protected form; a plain value
    // from an older store is not, and is rewritten.
    virtual bool isProtected(const QString &stored) const = 0;
    // The secret of a protected value; absent when it cannot be recovered
    // (another user, another machine, a damaged value).
    virtual std::optional<QString> unprotect(const QString &stored) const = 0;
};

// The back-end of this build.
std::unique_ptr<SecretProtector> makeSecretProtector();

} // namespace velmora::platform
