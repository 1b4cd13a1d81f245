#include "platform/secretprotector.h"

namespace velmora::platform {

namespace {

// There is no per-user secret store that every desktop has here; the store
// file is readable by its owner only, and that is the protection. The value
// is kept as it is.
class PosixSecretProtector final : public SecretProtector
{
public:
    QString protect(const QString &secret) const override { return secret; }
    bool isProtected(const QString &) const override { return true; }
    std::optional<QString> unprotect(const QString &stored) const override { return stored; }
};

} // namespace

std::unique_ptr<SecretProtector> makeSecretProtector()
{
    return std::make_unique<PosixSecretProtector>();
}

} // namespace velmora::platform
