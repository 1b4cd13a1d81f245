#pragma once

#include "core/base/errors.h"
#include "core/boot/appsettings.h"
#include "core/json/models.h"

#include <QCoroTask>

#include <chrono>
#include <optional>

namespace velmora {

// What a successful boot hands to the session.
struct BootResult
{
    AppSettings settings;
    QString token; // empty when nobody is signed in
    std::optional<UserInfo> user;
};

// The boot failed; the message is a Persian text for the boot screen.
class BootError : public AppError
{
public:
    explicit BootError(QString message);
};

// The service refuses this version or is down.
class BlockedError : public AppError
{
public:
    BlockedError(QString title, QString message, std::optional<QString> url, std::optional<QString> updateEndpoint);
    const QString &title() const { return title_; }
    const std::optional<QString> &url() const { return url_; }
    const std::optional<QString> &updateEndpoint() const { return updateEndpoint_; }

private:
    QString title_;
    std::optional<QString> url_;
    std::optional<QString> updateEndpoint_;
};

struct BootTiming
{
    static std::chrono::milliseconds directoryTimeout; // 8 s
};

inline const QString versionRefusedText = QStringLiteral(
    "این نسخه برنامه دیگر توسط سرور پذیرفته نمی‌شود. لطفاً آخرین نسخه را از سایت دریافت و نصب کنید");
inline const QString connectionText = QStringLiteral(
    "اتصال اینترنت را بررسی و در صورت اطمینان از اتصال یک‌بار با VPN وارد شوید");
inline const QString blockedTitleText = QStringLiteral("بروزرسانی تازه‌ای در دسترس است");
inline const QString blockedMessageText = QStringLiteral("برای ادامه باید نسخه جدید برنامه را نصب کنید.");

// Finds the API base, loads the server settings, applies the version gates
// and restores the stored user. Fails with BootError or BlockedError.
QCoro::Task<BootResult> bootstrap();

// The API base: from the endpoint directory, else the remembered or built-in one.
QCoro::Task<QString> resolveApiUrl();

// The built-in endpoint directory and API base of the build's settings, as
// the boot uses them.
QString builtInDirectory();
QString builtInBase();
// Moves both to another port of this machine, for a demo service on a port of
// its own (screenshots). Only addresses of this machine move: a build whose
// built-in service is elsewhere keeps it, and the result is false.
bool moveBuiltInServiceToPort(quint16 port);

// The signed-in user for the current authToken; absent on any failure.
QCoro::Task<std::optional<UserInfo>> fetchUser(RouteMap routes);

// Whether the endpoint directory may move the API base (and itself) to the
// address: https, or plain http to this machine.
bool isAcceptableServiceAddress(const QString &url);

} // namespace velmora
