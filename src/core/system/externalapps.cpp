/*
 * Opens web addresses in the user's browser and hands links to a fixed list of external programs.
 * openExternal() checks and escapes the address, then tries the registered commands, the
 * well-known browser paths and last the shell, stopping at the first that accepts. openInApp()
 * applies the stricter _programAddress(), looks the program up by id, finds its executable and
 * starts it with an argument list. Both paths reach the operating system through the replaceable
 * functions held by externalSystem().
 */
#include "core/system/externalapps.h"

#include "core/base/applog.h"
#include "core/base/errors.h"

#include "platform/platform.h"

#include <QRegularExpression>
#include <QUrl>

namespace velmora {

QString toString(AppKind kind)
{
    return kind == AppKind::player ? QStringLiteral("AppKind.player") : QStringLiteral("AppKind.downloader");
}

const QList<KnownApp> &knownApps()
{
    // Built once and constant afterwards, which lets openInApp() keep a pointer to an entry. The
    // order of the paths matters, because findApp() prefers earlier candidates within a folder.
    static const QList<KnownApp> apps = {
        {QStringLiteral("vlc"), QStringLiteral("VLC"), AppKind::player, {QStringLiteral("VideoLAN\\VLC\\vlc.exe")}, {}},
        {QStringLiteral("potplayer"),
         QStringLiteral("PotPlayer"),
         AppKind::player,
         {QStringLiteral("DAUM\\PotPlayer\\PotPlayerMini64.exe"), QStringLiteral("DAUM\\PotPlayer\\PotPlayerMini.exe")},
         {}},
        {QStringLiteral("mpc-hc"),
         QStringLiteral("MPC-HC"),
         AppKind::player,
         {QStringLiteral("MPC-HC\\mpc-hc64.exe"), QStringLiteral("MPC-HC\\mpc-hc.exe")},
         {}},
        {QStringLiteral("mpc-be"),
         QStringLiteral("MPC-BE"),
         AppKind::player,
         {QStringLiteral("MPC-BE x64\\mpc-be64.exe"), QStringLiteral("MPC-BE\\mpc-be.exe")},
         {}},
        {QStringLiteral("kmplayer"),
         QStringLiteral("KMPlayer"),
         AppKind::player,
         {QStringLiteral("KMPlayer 64X\\KMPlayer64.exe"), QStringLiteral("KMPlayer\\KMPlayer.exe"),
          QStringLiteral("The KMPlayer\\KMPlayer.exe"), QStringLiteral("C:\\KMPlayer\\KMPlayer.exe")},
         {}},
        {QStringLiteral("idm"),
         QStringLiteral("IDM"),
         AppKind::downloader,
         {QStringLiteral("Internet Download Manager\\IDMan.exe")},
         {QStringLiteral("/d")}},
    };
    return apps;
}

ExternalSystem platformExternalSystem()
{
    return ExternalSystem{
        [] { return platform::launcher().registeredBrowserCommands(); },
        [](const QString &path) { return platform::launcher().fileExists(path); },
        [](const QString &name) { return platform::launcher().environmentValue(name); },
        [](const QString &exe, const QString &args, const QString &url) {
            return platform::launcher().startCommandLine(exe, args, url);
        },
        [](const QString &exe, const QStringList &args) { return platform::launcher().startProcess(exe, args); },
        [](const QString &target) { return platform::launcher().shellOpen(target); },
    };
}

ExternalSystem &externalSystem()
{
    // Filled from the platform at the first use and returned as a mutable reference, so a function
    // replaced here stays replaced for every later call in the process.
    static ExternalSystem system = platformExternalSystem();
    return system;
}

bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 32 || c.unicode() == 127)
            return true;
    return false;
}

bool isWebUrl(const QString &url)
{
    // The whole address is read, not only its start: "https://" followed by
    // a line break and more would otherwise pass as a web address.
    if (url.isEmpty() || hasControlCharacter(url))
        return false;
    // This is QUrl's tolerant parsing, which mends some mistakes instead of refusing them;
    // _programAddress() therefore parses a second time in strict mode.
    const QUrl parsed(url);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == u"http" || scheme == u"https") && !parsed.host().isEmpty();
}

bool _isWebAddress(const QString &target)
{
    // Letters in both cases rather than the caseless flag, which also takes
    // U+017F (long s) for "s" and U+212A (Kelvin sign) for "k".
    static const QRegularExpression web(QStringLiteral("^[Hh][Tt][Tt][Pp][Ss]?://"));
    // The pattern is anchored at the start only, so the control-character check has to cover the
    // rest of the text.
    return web.match(target).hasMatch() && !hasControlCharacter(target);
}

// Splits a quoted command at its closing quote: "C:\A\b.exe" -x "%1" in the registry's form gives
// C:\A\b.exe and the text -x "%1" with its leading blank. An unquoted command is cut after the
// first ".exe" in any case, so blanks in its folder names do no harm. A missing closing quote, or
// no ".exe", gives nothing.
std::optional<std::pair<QString, QString>> splitCommand(const QString &command)
{
    const QString c = command.trimmed();
    if (c.startsWith(u'"')) {
        const qsizetype close = c.indexOf(u'"', 1);
        if (close < 0)
            return std::nullopt;
        return std::pair{c.mid(1, close - 1), c.mid(close + 1)};
    }
    const qsizetype exe = c.toLower().indexOf(u".exe");
    if (exe < 0)
        return std::nullopt;
    return std::pair{c.left(exe + 4), c.mid(exe + 4)};
}

QString _expandEnv(const QString &path)
{
    QString out = path;
    for (const char *name : {"ProgramFiles", "ProgramFiles(x86)", "LOCALAPPDATA", "SystemRoot"}) {
        const QString key = QString::fromLatin1(name);
        const std::optional<QString> value = externalSystem().environment(key);
        // An unset variable leaves its placeholder in the path, and _launchCommand() then looks
        // for a file of that literal name.
        if (!value)
            continue;
        const QString placeholder = u'%' + key + u'%';
        // The search goes on behind the inserted value, so a value that contains its own
        // placeholder is not expanded again and the loop comes to an end.
        for (qsizetype at = out.indexOf(placeholder, 0, Qt::CaseInsensitive); at >= 0;
             at = out.indexOf(placeholder, at + value->size(), Qt::CaseInsensitive))
            out.replace(at, placeholder.size(), *value);
    }
    return out;
}

QStringList _knownBrowsers()
{
    static const char *const browsers[] = {
        "\\Google\\Chrome\\Application\\chrome.exe",
        "\\Mozilla Firefox\\firefox.exe",
        "\\BraveSoftware\\Brave-Browser\\Application\\brave.exe",
        "\\Microsoft\\Edge\\Application\\msedge.exe",
    };
    QStringList out;
    // The folder is the outer loop, so all four browsers under one folder come before those under
    // the next, at most twelve paths. Nothing is checked for existence here; _openInBrowser() does
    // that.
    for (const char *folder : {"ProgramFiles", "ProgramFiles(x86)", "LOCALAPPDATA"}) {
        const std::optional<QString> base = externalSystem().environment(QString::fromLatin1(folder));
        if (!base)
            continue;
        for (const char *browser : browsers)
            out << *base + QString::fromLatin1(browser);
    }
    return out;
}

bool _launchCommand(const QString &command, const QString &url)
{
    const auto split = splitCommand(command);
    if (!split)
        return false;
    const QString executable = _expandEnv(split->first);
    // Checked before the launch so that a registration whose program is gone makes
    // _openInBrowser() go on to the next command.
    if (!externalSystem().fileExists(executable))
        return false;
    return externalSystem().launchCommand(executable, split->second, url);
}

bool _openInBrowser(const QString &url)
{
    for (const QString &command : externalSystem().registeredCommands())
        if (_launchCommand(command, url))
            return true;
    for (const QString &path : _knownBrowsers())
        if (externalSystem().fileExists(path) && externalSystem().launchCommand(path, QString(), url))
            return true;
    return false;
}

bool shellOpen(const QString &target)
{
    return externalSystem().shellOpen(target);
}

QCoro::Task<bool> openExternal(QString target)
{
    if (!_isWebAddress(target)) {
        // Files, network paths and other schemes never reach the shell.
        const qsizetype colon = target.indexOf(u':');
        const QString kind = colon > 0 && colon < 16 ? target.left(colon).toLower() : QStringLiteral("no scheme");
        AppLog::write(QStringLiteral("openExternal refused a target that is not a web address (%1)").arg(kind));
        co_return false;
    }
    // Quotes and blanks could split the address into several arguments of a
    // browser's command line, also the one the shell would run.
    QString escaped = target;
    escaped.replace(u'"', QStringLiteral("%22")).replace(u' ', QStringLiteral("%20"));
    if (_openInBrowser(escaped))
        co_return true;
    co_return shellOpen(escaped);
}

std::optional<QString> findApp(const KnownApp &app)
{
    // Absolute candidates are tried first, whatever their place in the list, since they need no
    // program folder.
    for (const QString &path : app.paths)
        if (path.contains(u':') && externalSystem().fileExists(path))
            return path;
    // The folder outranks the candidate: a later path found under the first folder wins over an
    // earlier path under the second. On 64-bit Windows, ProgramW6432 names the 64-bit folder to a
    // 32-bit process too, whose ProgramFiles points to the 32-bit one.
    for (const char *folder : {"ProgramFiles", "ProgramW6432", "ProgramFiles(x86)"}) {
        const std::optional<QString> base = externalSystem().environment(QString::fromLatin1(folder));
        if (!base)
            continue;
        for (const QString &path : app.paths) {
            if (path.contains(u':'))
                continue;
            const QString full = *base + u'\\' + path;
            if (externalSystem().fileExists(full))
                return full;
        }
    }
    return std::nullopt;
}

std::optional<QString> _programAddress(const QString &url)
{
    if ((!url.startsWith(u"https://") && !url.startsWith(u"http://")) || !isWebUrl(url))
        return std::nullopt;
    // Characters that turn the text around when it is shown: the address a
    // program shows would not read as the one it fetches.
    for (const QChar c : url) {
        const char16_t u = c.unicode();
        if (u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069))
            return std::nullopt;
    }
    // Strictly parsed: quotes, blanks, backslashes and the other characters
    // an address may not hold are refused, not mended.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return std::nullopt;
    // The fully encoded form is pure ASCII, so the Latin-1 conversion loses nothing; an "é" in the
    // path has become "%C3%A9" by now.
    return QString::fromLatin1(parsed.toEncoded(QUrl::FullyEncoded));
}

QCoro::Task<> openInApp(QString id, QString url)
{
    // The address is checked before the program, so a bad address is reported as such even when
    // the id is unknown as well.
    const std::optional<QString> address = _programAddress(url);
    if (!address)
        throw ArgumentError(QStringLiteral("invalid url"));
    const KnownApp *app = nullptr;
    for (const KnownApp &known : knownApps()) {
        if (known.id == id) {
            app = &known;
            break;
        }
    }
    if (!app)
        throw ArgumentError(QStringLiteral("unknown app"));
    const std::optional<QString> executable = findApp(*app);
    if (!executable)
        throw StateError(QStringLiteral("app not installed"));
    // The address goes last and as one list item; for "idm" the list is "/d" and then the address.
    if (!externalSystem().startProcess(*executable, app->args + QStringList{*address}))
        throw AppError(QStringLiteral("cannot start ") + *executable);
    // Nothing is awaited above. This statement makes the function a coroutine, so the errors
    // thrown in it reach the caller through the task.
    co_return;
}

} // namespace velmora
