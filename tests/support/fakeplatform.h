#pragma once

#include "platform/platform.h"

#include <optional>

namespace velmora::testing {

// A machine whose identity the test decides.
class FakeDeviceIdentity : public platform::DeviceIdentity
{
public:
    std::optional<QString> machine;
    std::optional<qint64> build;
    std::optional<QString> name;

    std::optional<QString> machineId() const override { return machine; }
    std::optional<qint64> windowsBuild() const override { return build; }
    std::optional<QString> systemName() const override { return name; }
};

// A protector that marks what it protects, like the tagged values of a real one.
class FakeSecretProtector : public platform::SecretProtector
{
public:
    static inline const QString tag = QStringLiteral("sealed:");
    QString protect(const QString &secret) const override { return tag + secret; }
    bool isProtected(const QString &stored) const override { return stored.startsWith(tag); }
    std::optional<QString> unprotect(const QString &stored) const override
    {
        if (stored == tag + QStringLiteral("damaged"))
            return std::nullopt;
        return stored.mid(tag.size());
    }
};

} // namespace velmora::testing
