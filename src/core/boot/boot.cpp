/*
 * Takes the app from start to a usable session: it picks an API base, posts for the server
 * settings there, turns them into a pass or a thrown error, and then tries the stored token. The
 * order matters, since the settings URL is built on apiBase and the user URL comes from the route
 * map inside the settings. A failing directory request only leaves a log line, while failing
 * settings end the boot. The results go into the process-wide apiBase and authToken as well as
 * into BootResult.
 */
#include "core/boot/boot.h"

#include "core/base/appinfo.h"
#include "core/base/applog.h"
#include "core/json/coercion.h"
#include "core/net/request.h"
#include "core/store/storage.h"
#include "core/store/tokenstore.h"

#include <velmora/settings.h>

#include <QUrl>

namespace velmora {

// Limits the directory request, which the boot can do without: resolveApiUrl() then goes on with
// the base it already has.
std::chrono::milliseconds BootTiming::directoryTimeout{8'000};

BootError::BootError(QString message) : AppError(std::move(message))
{
    // The parameter has been moved from and hides the accessor, so the text is read back through
    // this->message().
    setWhat(QStringLiteral("BootError: ") + this->message());
}

BlockedError::BlockedError(QString title, QString message, std::optional<QString> url,
                           std::optional<QString> updateEndpoint)
    : AppError(std::move(message)), title_(std::move(title)), url_(std::move(url)),
      updateEndpoint_(std::move(updateEndpoint))
{
    setWhat(QStringLiteral("BlockedError: ") + title_ + QStringLiteral(": ") + this->message());
}

namespace {
const QString servicePairKey = QStringLiteral("apiService");
const QString settingsPath = QStringLiteral("/wp-json/wp/v2/app-setting");
} // namespace

bool isAcceptableServiceAddress(const QString &text)
{
    // StrictMode refuses malformed text, where the default mode would try to repair it.
    const QUrl url(text, QUrl::StrictMode);
    // A URL can be valid and still name no host, and such an address cannot be posted to.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QStringLiteral("https"))
        return true;
    if (scheme != QStringLiteral("http"))
        return false;
    return isLoopbackHost(url.host());
}

namespace {

// Returned by reference so that moveBuiltInServiceToPort() can overwrite it; the static is filled
// from the build's settings on first use.
QString &builtInDirectorySlot()
{
    static QString url = QString::fromUtf8(settings::apiDirectory);
    return url;
}

QString &builtInBaseSlot()
{
    static QString url = QString::fromUtf8(settings::apiBase);
    return url;
}

// The address with another port when it is plain http to this machine.
std::optional<QString> onLoopbackPort(const QString &address, quint16 port)
{
    QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("http") || !isLoopbackHost(url.host()))
        return std::nullopt;
    url.setPort(port);
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

QString builtInDirectory()
{
    return builtInDirectorySlot();
}

QString builtInBase()
{
    return builtInBaseSlot();
}

bool moveBuiltInServiceToPort(quint16 port)
{
    // Both new addresses are worked out before either slot is written, so the pair moves together
    // or not at all. Port 0 is refused too.
    const auto directory = onLoopbackPort(builtInDirectorySlot(), port);
    const auto base = onLoopbackPort(builtInBaseSlot(), port);
    if (!port || !directory || !base)
        return false;
    builtInDirectorySlot() = *directory;
    builtInBaseSlot() = *base;
    return true;
}

// Later sources override earlier ones: the built-in pair, then the stored pair, then the
// directory's answer.
QCoro::Task<QString> resolveApiUrl()
{
    const Json stored = storage ? storage->getValue(servicePairKey) : Json();
    const Json *pair = obj(stored);
    QString base = builtInBase();
    QString directory = builtInDirectory();
    // Each stored field replaces its built-in value on its own, so a pair with one readable field
    // still counts.
    if (pair) {
        if (auto url = str(field(*pair, "apiUrl")))
            base = *url;
        if (auto url = str(field(*pair, "apiServiceUrl")))
            directory = *url;
    }
    try {
        PostOptions options;
        options.auth = false;
        options.timeout = BootTiming::directoryTimeout;
        options.expect = Expect::List;
        auto asking = post(directory, std::move(options));
        const Json answer = co_await std::move(asking);
        // The emptiness test must come first, because front() on an empty list is undefined.
        const Json *first = answer.empty() ? nullptr : obj(answer.front());
        const auto apiUrl = first ? str(field(*first, "apiUrl")) : std::nullopt;
        const auto serviceUrl = first ? str(field(*first, "apiServiceUrl")) : std::nullopt;
        if (apiUrl && serviceUrl && !apiUrl->isEmpty() && !serviceUrl->isEmpty()) {
            // Both addresses must pass, because they are stored together and the second becomes
            // the directory asked on the next start. This run takes only apiUrl from the answer.
            if (isAcceptableServiceAddress(*apiUrl) && isAcceptableServiceAddress(*serviceUrl)) {
                if (storage)
                    storage->set(servicePairKey,
                                 Json{{"apiUrl", toStd(*apiUrl)}, {"apiServiceUrl", toStd(*serviceUrl)}});
                base = *apiUrl;
            } else {
                AppLog::write(QStringLiteral("api service ignored: not a secure address: ") + *apiUrl + QLatin1Char(' ')
                              + *serviceUrl);
            }
        }
    } catch (...) {
        AppLog::write(QStringLiteral("api service failed: ") + describe(std::current_exception()));
    }
    co_return base;
}

// The routes are taken by value because the coroutine may outlive a caller's object while it is
// suspended.
QCoro::Task<std::optional<UserInfo>> fetchUser(RouteMap routes)
{
    const auto url = routes.value(QStringLiteral("userinfo"));
    if (!url)
        co_return std::nullopt;
    try {
        PostOptions options;
        options.body = Json::object();
        auto asking = post(*url, std::move(options));
        Json answer = co_await std::move(asking);
        UserInfo user(makeRef(std::move(answer)));
        if (user.isLogin())
            co_return user;
    } catch (...) { }
    co_return std::nullopt;
}

QCoro::Task<BootResult> bootstrap()
{
    auto resolving = resolveApiUrl();
    // Has to be set before the settings request below, whose URL starts with it.
    apiBase = co_await std::move(resolving);

    AppSettings appSettings;
    try {
        PostOptions options;
        options.auth = false;
        auto asking = post(apiBase + settingsPath, std::move(options));
        Json answer = co_await std::move(asking);
        appSettings = AppSettings::fromJson(makeRef(std::move(answer)));
    } catch (const HttpError &e) {
        AppLog::write(QStringLiteral("app-setting failed: ") + QString::fromStdString(e.what()));
        // Status 403 is read as the server refusing this version; other HTTP errors get the
        // connection text.
        throw BootError(e.statusCode() == 403 ? versionRefusedText : connectionText);
    } catch (...) {
        AppLog::write(QStringLiteral("app-setting failed: ") + describe(std::current_exception()));
        throw BootError(connectionText);
    }

    // Settings without a name or routes are useless to the steps below, so they count as a failed
    // connection.
    if (appSettings.appName.isEmpty() || appSettings.appRouts.isEmpty())
        throw BootError(connectionText);

    if (isWindowsSettings(appSettings)) {
        // Without a minVersion no version is too old. With a minimum of "1.10", an app at "1.9.9"
        // is blocked.
        const bool tooOld = appSettings.minVersion && isVersionGreater(*appSettings.minVersion, appVersion);
        if (appSettings.tempDown || tooOld) {
            // When tempDown is set no update endpoint is passed on, even if the version is also
            // too old.
            throw BlockedError(appSettings.tmpDownMessageTitle.value_or(blockedTitleText),
                               appSettings.tmpDownMessageContent.value_or(blockedMessageText),
                               appSettings.tempMessageUrl,
                               appSettings.tempDown ? std::nullopt : updateEndpoint(appSettings.appRouts));
        }
    }

    BootResult result;
    const QString token = readStoredToken();
    if (!token.isEmpty()) {
        // Must precede fetchUser(), which asks for the user of the current authToken.
        authToken = token;
        auto asking = fetchUser(appSettings.appRouts);
        result.user = co_await std::move(asking);
        if (result.user) {
            // Set only together with a user, so the result never carries a token without one.
            result.token = token;
        } else {
            authToken.clear();
            removeStoredToken();
        }
    }
    // Moved last, since the gates and fetchUser() above still read the settings.
    result.settings = std::move(appSettings);
    co_return result;
}

} // namespace velmora
