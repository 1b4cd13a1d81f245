#pragma once

#include "core/base/json.h"

#include <QCoroTask>
#include <QMap>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace velmora {

// An offered update.
struct UpdateInfo
{
    QString version; // without a leading "v"
    QString url; // the installer
    QString signature; // base64 of the installer's minisign signature file
    std::optional<QString> notes;
    bool operator==(const UpdateInfo &) const = default;
};

// The self-update: the feed, the installer download, its signature check and
// the hand-over to the installer hook. A holder of statics without state.
class AppUpdater
{
public:
    AppUpdater() = delete;

    // Time limits (tests shrink them): the whole feed request, and the
    // longest wait for data while the installer downloads.
    static std::chrono::milliseconds feedTimeout;
    static std::chrono::milliseconds downloadStallTimeout;
    // The largest installer taken (400 MiB; tests shrink it): a longer one,
    // announced or not, fails with AppError "update installer: larger than
    // N bytes" as soon as its bytes pass the limit. A write that fails for
    // want of room says "no space left".
    static qint64 installerLimit;

    // The feed and the installer are fetched over https only (plain http
    // only from this machine), redirects included; another address fails
    // with NetworkError before anything is sent.
    //
    // The newer version the feed offers, or absent. Throws HttpError "HTTP "
    // and the status for an answer other than 200 and 204, TimeoutError,
    // FormatError for a body that is not UTF-8 or JSON and for a feed address
    // that does not parse strictly (nothing is sent then), NetworkError.
    static QCoro::Task<std::optional<UpdateInfo>> check(QString endpoint);
    static std::optional<UpdateInfo> parseUpdate(const Json &json, const QString &current);

    using Progress = std::function<void(qint64 received, std::optional<qint64> total)>;
    // Downloads the installer into a fresh folder of the temporary folder,
    // holds it (platform::holdInstaller), verifies what is held and hands
    // the held file's path to onInstallUpdate; the hold ends once the hook
    // (which starts the installer) is done. A rejected file is deleted
    // and the failure logged as "update signature rejected: ".
    static QCoro::Task<> install(UpdateInfo info, Progress onProgress);

    // Where the installers go (tests point it elsewhere; empty: the system's temporary folder).
    static QString temporaryFolder;
    // The version a trusted comment signs: "version" and a blank before the
    // version ("1.2.3", a "-beta.1" or "+build" suffix allowed), standing
    // between blanks or the comment's ends. Absent unless that is the one
    // mention of a version in the comment: none, two, or another spelling
    // ("Version=1.2", "version: 1.2", "v1.2" alone) sign no version. An
    // installer is taken only when it equals the offered version and is
    // newer than the running one.
    static std::optional<QString> signedVersion(const QString &trustedComment);
    // Whether a version text can be part of a Windows file name.
    static bool _usableInFileName(const QString &version);
};

// The update feed's address from the server's route map: "windows-update",

} // namespace velmora
