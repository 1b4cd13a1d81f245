#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace velmora {

// What a known external program is for.
enum class AppKind { player, downloader };
QString toString(AppKind kind); // "AppKind.player"

// One external program the link chooser can hand a link to.
struct KnownApp
{
    QString id;
    QString name;
    AppKind kind;
    QStringList paths; // candidates in order; with ":" absolute, else under a program folder
    QStringList args; // put before the URL
};

// The six known programs, in the order the link chooser lists them.
const QList<KnownApp> &knownApps();

// The operating-system calls of the services below; the process-wide set uses
// the platform layer, tests put in their own.
struct ExternalSystem
{
    std::function<QStringList()> registeredCommands;
    std::function<bool(const QString &)> fileExists;
    std::function<std::optional<QString>(const QString &)> environment;
    // Starts an executable with a registered argument text and the URL for
    // its "%1", without a console window; the platform writes the URL in by
    // its own command-line rules.
    std::function<bool(const QString &, const QString &, const QString &)> launchCommand;
    // Starts an executable with an argument list, without a shell or console window.
    std::function<bool(const QString &, const QStringList &)> startProcess;
    std::function<bool(const QString &)> shellOpen;
};
ExternalSystem &externalSystem();
ExternalSystem platformExternalSystem();

// Opens a web address (http or https, any case) in the user's browser: the
// registered browser, else a well-known one, else the shell. Anything else,
// and a web address with control characters, is refused and logged, never
// handed to the shell. The result says whether something accepted it.
QCoro::Task<bool> openExternal(QString target);
bool shellOpen(const QString &target);

// The full path of the first candidate executable that exists.
std::optional<QString> findApp(const KnownApp &app);
// Whether an address may be handed to another program as a web link: it
// parses whole as an http or https URL (scheme in any case) with a host, and
// holds no control character (no tab, line break or NUL that could split or
// end an argument).
bool isWebUrl(const QString &url);
bool hasControlCharacter(const QString &text);

// Starts the known program with its arguments and the URL's
// _programAddress. Throws ArgumentError "invalid url" (no such address) /
// "unknown app", StateError "app not installed", or AppError when the
// process cannot be started.
QCoro::Task<> openInApp(QString id, QString url);
// The form of an address handed to another program: the URL must begin with
// "https://" or "http://", pass isWebUrl, hold no bidirectional control
// character and parse in QUrl's strict mode (no blank, quote, backslash or
// other character an address may not carry); it is then given fully
// encoded (pure ASCII). Absent otherwise.
std::optional<QString> _programAddress(const QString &url);

// A registered open command split into the executable and the argument text.
std::optional<std::pair<QString, QString>> splitCommand(const QString &command);

// The steps of openExternal, exposed for tests.
bool _openInBrowser(const QString &url);
QStringList _knownBrowsers();
bool _launchCommand(const QString &command, const QString &url);
QString _expandEnv(const QString &path);
// Whether the target may be opened at all: an http or https address without control characters.
bool _isWebAddress(const QString &target);

} // namespace velmora
