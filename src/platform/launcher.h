#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace velmora::platform {

// Handing things over to other programs. None of these goes through a
// command interpreter; every call reports success as a boolean and never
// throws.
class Launcher
{
public:
    virtual ~Launcher() = default;

    // The open commands of the browsers the user chose for web links, as
    // registered ("\"C:\\...\\browser.exe\" --single-argument %1"), best first.
    // Duplicates may occur. Empty where the system registers none.
    virtual QStringList registeredBrowserCommands() const = 0;

    // Starts the executable with the argument list (each argument quoted as the
    // platform's rules require), without a console window; not waited for.
    virtual bool startProcess(const QString &executable, const QStringList &arguments) const = 0;

    // Starts the executable with a registered argument text (the part of a
    // registered command after the executable, such as "-- \"%1\""), the URL put
    // in place of every "%1" (after a blank at the end when there is none) by the
    // platform's command-line rules, so that the program gets the URL unchanged
    // whatever it ends with; without a console window; not waited for.
    virtual bool startCommandLine(const QString &executable, const QString &argumentText, const QString &url) const = 0;

    // The shell's "open" operation on a target (a URL or a path).
    virtual bool shellOpen(const QString &target) const = 0;

    // Shows a folder in the file manager; with a file, shows its folder with the
    // file selected.
    virtual bool showInFileManager(const QString &folder, const QString &selectFile = {}) const = 0;

    // Whether a regular file exists at the path.
    virtual bool fileExists(const QString &path) const = 0;

    // An environment variable, absent when it is not set.
    virtual std::optional<QString> environmentValue(const QString &name) const = 0;
};

// The back-end of this build.
std::unique_ptr<Launcher> makeLauncher();

} // namespace velmora::platform
