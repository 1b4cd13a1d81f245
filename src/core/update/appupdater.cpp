#include "core/update/appupdater.h"

#include "core/base/hooks.h"
#include "core/boot/appsettings.h"

#include "core/base/appinfo.h"
#include "core/base/applog.h"
#include "core/base/errors.h"
#include "core/base/tasks.h"
#include "core/json/coercion.h"
#include "core/net/httpclient.h"
#include "core/net/replyend.h"
#include "core/net/request.h"
#include "core/net/trustedroots.h"
#include "core/update/minisign.h"
#include "core/update/updatehooks.h"
#include "platform/installerhold.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <memory>

namespace velmora {

std::chrono::milliseconds AppUpdater::feedTimeout{20'000};
std::chrono::milliseconds AppUpdater::downloadStallTimeout{60'000};
qint64 AppUpdater::installerLimit = qint64(400) << 20;
QString AppUpdater::temporaryFolder;

namespace {

constexpr int maxFeedRedirects = 5;

QNetworkRequest getRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    return request;
}

// The feed and the installer come only over https: a plain http answer could
// be swapped on the way for an older signed installer. Plain http is taken
// only from this machine (the demo service and the tests).
bool isUpdateAddress(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (isHttps(url))
        return true;
    return url.scheme().compare(u"http", Qt::CaseInsensitive) == 0 && isLoopbackHost(url.host());
}

QString shown(const QUrl &url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
}

// Whether a write of that many bytes failed for want of room: the disk (or
// the user's quota) is full, or the file may grow no further. The error
// number is the failed write's own, read at once.
bool outOfRoom(const QFile &file, int code, qint64 wanted)
{
    if (code == ENOSPC || code == EFBIG)
        return true;
#ifdef EDQUOT
    if (code == EDQUOT)
        return true;
#endif
    const QStorageInfo where(QFileInfo(file.fileName()).absolutePath());
    return where.isValid() && where.bytesAvailable() >= 0 && where.bytesAvailable() < wanted;
}

AppError writeFailure(const QFile &file, int code, qint64 wanted)
{
    return AppError(QStringLiteral("cannot write %1: %2")
                        .arg(file.fileName(),
                             outOfRoom(file, code, wanted) ? QStringLiteral("no space left") : file.errorString()));
}

AppError tooLarge()
{
    return AppError(QStringLiteral("update installer: larger than %1 bytes").arg(AppUpdater::installerLimit));
}

// One attempt at the download into the open file. Returns the failed reply's
// verdict on a direct retry; throws for every other failure. The URL is taken
// by value: a reference would outlive the caller's temporary.
struct DownloadOutcome
{
    bool retryDirect = false;
};

// The URL by value: callers pass a temporary, and the coroutine outlives
// the expression that made it.
QCoro::Task<DownloadOutcome> downloadInto(QNetworkAccessManager *client, QUrl url, QFile &file,
                                          const AppUpdater::Progress &onProgress)
{
    // Nothing is sent before the bundled roots are trusted.
    auto roots = bundledRootsReady();
    co_await std::move(roots);
    QNetworkRequest request = getRequest(url);
    // Each hop is checked like the first address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply *reply = client->get(request);
    // Released, never aborted (see stopReply()).
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply, releaseReply);
    QTimer stall;
    stall.setSingleShot(true);
    // The context of every connection below, so that the first end cuts
    // them all.
    ReplyEnding ending;
    bool stalled = false;
    bool writeFailed = false;
    bool oversized = false;
    qint64 failedWrite = 0;
    int failedCode = 0;
    QUrl refusedRedirect;
    qint64 received = 0;
    std::optional<qint64> total;
    int status = 0;

    // The answer's end, or one of the download's own (`stopped`: nothing more
    // of the body is read). Whichever comes first ends the download: the
    // timer stops and nothing more of the reply is heard.
    const auto end = [&](bool stopped) {
        stall.stop();
        QObject::disconnect(reply, nullptr, &ending, nullptr);
        QObject::disconnect(&stall, nullptr, &ending, nullptr);
        if (stopped)
            stopReply(reply);
        emit ending.ended();
    };
    QObject::connect(reply, &QNetworkReply::finished, &ending, [&] { end(false); });
    QObject::connect(&stall, &QTimer::timeout, &ending, [&] {
        stalled = true;
        end(true);
    });
    QObject::connect(reply, &QNetworkReply::redirected, &ending, [&](const QUrl &next) {
        if (isUpdateAddress(next) && !(isHttps(url) && !isHttps(next))) {
            emit reply->redirectAllowed();
            return;
        }
        refusedRedirect = next;
        end(true);
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &ending, [&] {
        stall.start(AppUpdater::downloadStallTimeout);
        status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        total =
            length.isValid() && length.toLongLong() >= 1 ? std::optional<qint64>(length.toLongLong()) : std::nullopt;
        // An installer announced larger than any is refused before its body.
        if (status == 200 && total && *total > AppUpdater::installerLimit) {
            oversized = true;
            end(true);
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &ending, [&] {
        stall.start(AppUpdater::downloadStallTimeout);
        // Only the body of a 200 answer is written; the final status decides.
        if (status != 200) {
            reply->readAll();
            return;
        }
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty())
            return;
        // A host that answers without end fills no disk: the bytes stop as
        // soon as they pass the largest installer there can be.
        if (chunk.size() > AppUpdater::installerLimit - received) {
            oversized = true;
            end(true);
            return;
        }
        errno = 0;
        if (file.write(chunk) != chunk.size()) {
            failedCode = errno;
            writeFailed = true;
            failedWrite = chunk.size();
            end(true);
            return;
        }
        received += chunk.size();
        if (onProgress)
            onProgress(received, total);
    });
    stall.start(AppUpdater::downloadStallTimeout);
    if (!reply->isFinished())
        co_await nextEmission(&ending, &ReplyEnding::ended);
    stall.stop();

    if (stalled)
        throw TimeoutError(QStringLiteral("No data from %1 for %2 ms")
                               .arg(url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo))
                               .arg(AppUpdater::downloadStallTimeout.count()));
    if (!refusedRedirect.isEmpty())
        throw NetworkError(QStringLiteral("update installer: refused redirect to ") + shown(refusedRedirect));
    if (oversized)
        throw tooLarge();
    if (writeFailed)
        throw writeFailure(file, failedCode, failedWrite);
    const QVariant finalStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (finalStatus.isValid() && finalStatus.toInt() != 200)
        throw HttpError(finalStatus.toInt(), QStringLiteral("HTTP %1").arg(finalStatus.toInt()));
    if (reply->error() != QNetworkReply::NoError) {
        if (received == 0 && mayRetryDirect(client, reply))
            co_return DownloadOutcome{true};
        throw NetworkError(reply->errorString());
    }
    co_return DownloadOutcome{};
}

} // namespace

bool AppUpdater::_usableInFileName(const QString &version)
{
    if (version.isEmpty() || version.endsWith(u'.') || version.endsWith(u' '))
        return false;
    for (const QChar c : version) {
        if (c.unicode() < 32 || c.unicode() == 127)
            return false;
        if (QStringView(u"\\/:*?\"<>|").contains(c))
            return false;
    }
    return true;
}

std::optional<QString> AppUpdater::signedVersion(const QString &trustedComment)
{
    // Any mention of a version however spelt: the word "version" (in any
    // case, not inside a longer word), then blanks, a colon or an equals
    // sign, and a digit or a "v" before one.
    static const QRegularExpression mention(QStringLiteral("(?<![A-Za-z0-9_])version[ \\t]*[:=]?[ \\t]*[vV]?[0-9]"),
                                            QRegularExpression::CaseInsensitiveOption);
    // The form installers are signed with: "version 1.2.3" between blanks
    // (or the ends of the comment), a pre-release or build suffix allowed.
    static const QRegularExpression form(QStringLiteral(
        "(?<![^ \\t])version ([0-9]+(?:\\.[0-9]+)*(?:-[0-9A-Za-z.]*[0-9A-Za-z])?(?:\\+[0-9A-Za-z.]*[0-9A-Za-z])?)(?![^ \\t])"));
    int mentions = 0;
    for (auto it = mention.globalMatch(trustedComment); it.hasNext(); it.next())
        ++mentions;
    QStringList versions;
    for (auto it = form.globalMatch(trustedComment); it.hasNext();)
        versions << it.next().captured(1);
    if (mentions != 1 || versions.size() != 1)
        return std::nullopt;
    return versions.front();
}

std::optional<UpdateInfo> AppUpdater::parseUpdate(const Json &json, const QString &current)
{
    std::optional<QString> version = text(field(json, "version"));
    if (!version)
        return std::nullopt;
    if (version->startsWith(u'v'))
        version->remove(0, 1);
    if (!isVersionGreater(*version, current))
        return std::nullopt;
    const Json &platforms = field(json, "platforms");
    const Json *entry = obj(field(platforms, "windows-x86_64"));
    if (!entry)
        entry = obj(field(platforms, "windows-x86_64-nsis"));
    if (!entry)
        entry = &json;
    const std::optional<QString> url = text(field(*entry, "url"));
    const std::optional<QString> signature = text(field(*entry, "signature"));
    if (!url || !signature)
        return std::nullopt;
    std::optional<QString> notes = text(field(json, "notes"));
    if (!notes)
        notes = text(field(json, "body"));
    return UpdateInfo{*version, *url, *signature, notes};
}

QCoro::Task<std::optional<UpdateInfo>> AppUpdater::check(QString endpoint)
{
    // Redirects are followed here, not by Qt (Qt 6.4: on a fast link it can
    // mix the redirect's bytes into the answer it follows it to). The time limit
    // covers every hop together; no hop goes from https to plain http.
    QUrl url = preparedUrl(endpoint);
    if (!isUpdateAddress(url))
        throw NetworkError(QStringLiteral("update feed: refused an address that is not https: ") + shown(url));
    QDeadlineTimer deadline(feedTimeout);
    HttpResponse response;
    for (int redirects = 0;; ++redirects) {
        HttpExchange ex;
        ex.request = getRequest(url);
        ex.request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        ex.request.setRawHeader("Accept", "application/json");
        ex.method = HttpMethod::Get;
        ex.timeout =
            std::max(std::chrono::milliseconds(1),
                     std::chrono::duration_cast<std::chrono::milliseconds>(deadline.remainingTimeAsDuration()));
        ex.wholeLimit = true;
        auto pending = exchange(requestClient(), std::move(ex));
        response = co_await std::move(pending);
        const QByteArray location = response.header("location");
        if (!isRedirect(response.status) || location.isEmpty())
            break;
        const QUrl next = url.resolved(QUrl::fromEncoded(location));
        if (redirects == maxFeedRedirects)
            throw NetworkError(QStringLiteral("update feed: too many redirects"));
        if (!isUpdateAddress(next) || (isHttps(url) && !isHttps(next)))
            throw NetworkError(QStringLiteral("update feed: refused redirect to ") + shown(next));
        url = next;
    }
    if (response.status == 204)
        co_return std::nullopt;
    if (response.status != 200)
        throw HttpError(response.status, QStringLiteral("HTTP %1").arg(response.status));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)decoder.decode(response.body);
    if (decoder.hasError())
        throw FormatError(QStringLiteral("update feed is not UTF-8"));
    // Valid UTF-8: parsed as it is, with the depth bound of every answer.
    const Json value = parseJsonStrict(response.body);
    if (value.is_discarded())
        throw FormatError(QStringLiteral("update feed is not JSON"));
    if (!value.is_object())
        co_return std::nullopt;
    co_return parseUpdate(value, appVersion);
}

QCoro::Task<> AppUpdater::install(UpdateInfo info, Progress onProgress)
{
    if (!_usableInFileName(info.version))
        throw ArgumentError(QStringLiteral("version cannot be part of a file name: ") + info.version);
    const QUrl installerUrl(info.url);
    if (!isUpdateAddress(installerUrl))
        throw NetworkError(QStringLiteral("update installer: refused an address that is not https: ")
                           + shown(installerUrl));

    // A fresh folder only this user can enter, so that nobody can place or
    // swap the file between the check and the start.
    const QString base = temporaryFolder.isEmpty() ? QDir::tempPath() : temporaryFolder;
    auto folder = std::make_unique<QTemporaryDir>(base + QStringLiteral("/Velmora-update-XXXXXX"));
    if (!folder->isValid())
        throw AppError(QStringLiteral("cannot make a folder in %1: %2").arg(base, folder->errorString()));
    const QString path =
        QDir::toNativeSeparators(folder->filePath(QStringLiteral("Velmora-update-") + info.version + ".exe"));

    std::exception_ptr failure;
    {
        QFile file(path);
        // Unbuffered: every write is checked as it is made.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            throw AppError(QStringLiteral("cannot create %1: %2").arg(path, file.errorString()));
        QPointer<QNetworkAccessManager> client = createHttpClient(nullptr);
        try {
            auto first = downloadInto(client, installerUrl, file, onProgress);
            const DownloadOutcome outcome = co_await std::move(first);
            if (outcome.retryDirect) {
                auto again = downloadInto(directClientFor(client), installerUrl, file, onProgress);
                co_await std::move(again);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        file.close();
        if (client) {
            client->clearConnectionCache();
            client->deleteLater();
        }
        if (!failure && file.error() != QFileDevice::NoError)
            failure = std::make_exception_ptr(writeFailure(file, 0, 1));
    }
    if (failure)
        std::rethrow_exception(failure); // the folder and the partial file go with it

    // Held from the check until the installer has started: what starts is
    // what was checked, whoever else writes in the folder meanwhile.
    QString holdError;
    const std::unique_ptr<platform::InstallerHold> hold = platform::holdInstaller(path, &holdError);
    if (!hold)
        throw AppError(QStringLiteral("cannot hold %1: %2").arg(path, holdError));

    try {
        auto verified = verifyMinisign(hold->path(), info.signature);
        const QString comment = co_await std::move(verified);
        // A signed installer of another version must not pass for this one:
        // the signature names exactly one version, the one offered, and it
        // is newer than this one.
        const std::optional<QString> version = signedVersion(comment);
        if (!version)
            throw SignatureException(QStringLiteral("signed for no version"));
        if (*version != info.version)
            throw SignatureException(QStringLiteral("signed for another version"));
        if (!isVersionGreater(*version, appVersion))
            throw SignatureException(QStringLiteral("signed for a version that is not newer"));
    } catch (const std::exception &e) {
        AppLog::write(QStringLiteral("update signature rejected: ") + QString::fromStdString(e.what()));
        throw; // the folder and the rejected file go with it
    }

    // The verified file stays for the installer.
    folder->setAutoRemove(false);
    if (!onInstallUpdate)
        throw StateError(QStringLiteral("installer launcher not set"));
    auto launched = onInstallUpdate(hold->path());
    co_await std::move(launched);
}

} // namespace velmora
