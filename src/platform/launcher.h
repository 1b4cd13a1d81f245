#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace velmora::platform {

// Handing things over to other programs. None of these goes through a
// command interpreter; every call reports success as a boolean and never
// throws.

// The open commands of the browsers the user chose for web links, as
// registered ("\"C:\\...\\browser.exe\" --single-argument %1"), best first.
// Duplicates may occur. Empty where the system registers none.
QStringList registeredBrowserCommands();

// Starts the executable with the argument list (each argument quoted as the
// platform's rules require), without a console window; not waited for.
bool startProcess(const QString &executable, const QStringList &arguments);

// Starts the executable with a registered argument text (the part of a
// registered command after the executable, such as "-- \"%1\""), the URL put
// in place of every "%1" (after a blank at the end when there is none) by the
// platform's command-line rules, so that the program gets the URL unchanged
// whatever it ends with; without a console window; not waited for.
bool startCommandLine(const QString &executable, const QString &argumentText, const QString &url);

// The shell's "open" operation on a target (a URL or a path).
bool shellOpen(const QString &target);

// Shows a folder in the file manager; with a file, shows its folder with the
// file selected.
bool showInFileManager(const QString &folder, const QString &selectFile = {});

// Whether a regular file exists at the path.
bool fileExists(const QString &path);

// An environment variable, absent when it is not set.
std::optional<QString> environmentValue(const QString &name);

} // namespace velmora::platform
