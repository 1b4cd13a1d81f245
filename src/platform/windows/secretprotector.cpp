// The Windows back-end of secret protection: the user-scope data protection
// of the system, stored as a tagged, encoded value.
#include "platform/secretprotector.h"

#include "win32api.h"

namespace velmora::platform {

namespace {

class WindowsSecretProtector final : public SecretProtector
{
public:
    QString protect(const QString &secret) const override
    {
        const auto sealed = win32::protectForUser(secret.toStdString());
        // When protection fails nothing is stored, rather than the clear value.
        return sealed ? QString::fromStdString(*sealed) : QString();
    }

    bool isProtected(const QString &stored) const override
    {
        return stored.startsWith(QLatin1String(win32::protectedTag));
    }

    std::optional<QString> unprotect(const QString &stored) const override
    {
        const auto plain = win32::unprotectForUser(stored.toStdString());
        if (!plain)
            return std::nullopt;
        return QString::fromStdString(*plain);
    }
};

} // namespace

std::unique_ptr<SecretProtector> makeSecretProtector()
{
    return std::make_unique<WindowsSecretProtector>();
}

} // namespace velmora::platform
