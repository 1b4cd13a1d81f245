#pragma once

// The client's Windows layer: plain Win32 calls behind a small C++ API, free
// of Qt, so that it can be built and tested on its own. Texts are UTF-16
// (std::wstring) as Windows keeps them. Nothing here throws; failures read as
// absent or false.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora::win32 {

// ---- Registry (read only) ----------------------------------------------------

enum class Hive { CurrentUser, LocalMachine, ClassesRoot };

struct RegistryValue
{
    enum class Kind { Number, Text, Other };
    Kind kind = Kind::Other;
    std::uint64_t number = 0; // REG_DWORD, REG_QWORD
    std::wstring text; // REG_SZ, REG_EXPAND_SZ (not expanded), REG_LINK
};

// One value of a key, opened read-only (the 64-bit view). Absent when the key
// or the value is missing or cannot be read. The empty name is the default value.
std::optional<RegistryValue> readRegistryValue(Hive hive, const std::wstring &key, const std::wstring &name);
// The value when it is a text, else absent.
std::optional<std::wstring> readRegistryText(Hive hive, const std::wstring &key, const std::wstring &name);

// The proxy values of the user's Internet settings. A value of another kind
// reads as 0 or empty; absent when the key cannot be opened.
struct ProxyValues
{
    std::uint64_t enable = 0;
    std::wstring server;
    std::wstring override;
};
inline constexpr wchar_t internetSettingsKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
std::optional<ProxyValues> readProxyValues(Hive hive = Hive::CurrentUser,
                                           const std::wstring &key = internetSettingsKey);

// "MachineGuid" under HKLM\SOFTWARE\Microsoft\Cryptography.
std::optional<std::wstring> machineGuid();

// "ProductName" and "CurrentBuildNumber" under HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion.
struct WindowsVersion
{
    std::wstring productName;
    std::wstring buildNumber;
};
std::optional<WindowsVersion> windowsVersion();

// Where the browser choice is looked up. The defaults are the system's keys;
// tests point every place at keys of their own.
struct RegistryPlace
{
    Hive hive;
    std::wstring prefix; // ends in "\\" or is empty
};
struct BrowserKeys
{
    RegistryPlace userChoice{Hive::CurrentUser,
                             L"Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\"};
    std::vector<RegistryPlace> classes{{Hive::CurrentUser, L"Software\\Classes\\"},
                                       {Hive::LocalMachine, L"Software\\Classes\\"},
                                       {Hive::ClassesRoot, L""}};
};
// The open command (default value of <class>\shell\open\command) of a class,
// from the first place of keys.classes that has it.
std::optional<std::wstring> classOpenCommand(const std::wstring &className, const BrowserKeys &keys = {});
// The open commands of the browsers the user chose, best first: the
// UserChoice ProgId of "https", then of "http", then the "https" class itself.
// Duplicates stay.
std::vector<std::wstring> registeredBrowserCommands(const BrowserKeys &keys = {});

// ---- Processes ---------------------------------------------------------------

// One argument quoted so that CommandLineToArgvW (and the C runtime) give it back unchanged.
std::wstring quoteArgument(const std::wstring &argument);
// "\"exe\"" followed by every argument quoted, separated by blanks.
std::wstring buildCommandLine(const std::wstring &executable, const std::vector<std::wstring> &arguments);

// A registered argument text ("--single-argument \"%1\"") with the value in
// place of every "%1" (appended after a blank when there is none), written so
// that CommandLineToArgvW gives the value back unchanged: within a quoted
// part of the text its quotes are escaped and the backslashes before them,
// and before the text's closing quote, doubled ("a\\" stays "a\\", not an
// escaped quote); elsewhere it is quoted as one argument.
std::wstring fillArguments(const std::wstring &argumentText, const std::wstring &value);

// Starts the executable with the arguments: no shell, no console window
// (CREATE_NO_WINDOW), no inherited handles, the caller's environment and
// folder; the handles are closed at once and the process is not waited for.
bool startProcess(const std::wstring &executable, const std::vector<std::wstring> &arguments);
// The same with a ready argument text: the command line is "\"exe\" " and the text.
bool startCommandLine(const std::wstring &executable, const std::wstring &argumentText);
// Starts like startProcess and waits; the exit code, or absent when it could
// not be started or did not end within the time.
std::optional<unsigned long> runAndWait(const std::wstring &executable, const std::vector<std::wstring> &arguments,
                                        unsigned long timeoutMs);

// ---- Shell and files ---------------------------------------------------------

// ShellExecuteW with the verb "open" and the normal show state; true when it
// reports success (a value above 32).
bool shellOpen(const std::wstring &target);
// explorer.exe with the folder.
bool openFolder(const std::wstring &folder);
// explorer.exe showing the file's folder with the file selected.
bool revealFile(const std::wstring &file);
// Whether a file (not a folder) exists.
bool fileExists(const std::wstring &path);
// Opens a file for reading, sharing reading only: while the handle is open
// nobody can write, replace, rename or remove the file (reading it and
// starting it as a program stay possible). Null when it cannot be opened.
void *holdFile(const std::wstring &path);
void releaseFile(void *handle);
// A named mutex taken by this process: null when another process has one
// of that name (heldElsewhere set) or it cannot be made. The name is free
// again once every handle to it is closed, also by a process that ended.
void *takeNamedLock(const std::wstring &name, bool *heldElsewhere);
void releaseNamedLock(void *handle);
std::optional<std::wstring> environmentValue(const std::wstring &name);
// The path in the form that lifts the limit of 260 characters: "C:\a" is
// "\\?\C:\a" and "\\server\share" "\\?\UNC\server\share", with forward slashes
// turned, "." and ".." resolved (that form takes every name literally). A
// relative path, or one already in a device form, is given back as it is.
std::wstring extendedLengthPath(const std::wstring &path);
// Renames a file over another in one step (MoveFileExW, replacing any file
// at the target and writing through), on the extended forms of both paths,
// so that paths of any length work. 0, or the system's error code.
unsigned long replaceFile(const std::wstring &from, const std::wstring &to);

// ---- User-scope data protection ----------------------------------------------

// CryptProtectData for the current user, as the tagged text "dpapi1:" and the
// base64 of the protected bytes. Absent when the system refuses.
inline constexpr char protectedTag[] = "dpapi1:";
std::optional<std::string> protectForUser(const std::string &plain);
// The plain bytes again; absent for another tag, bad base64, or a value that
// does not open for this user.
std::optional<std::string> unprotectForUser(const std::string &tagged);

// ---- Call stack ----------------------------------------------------------------

// Return addresses of the calling thread, innermost first, without this
// call's own frame and the `skip` frames above it; at most `max`.
std::vector<void *> captureStack(unsigned skip, unsigned max);
// "module.exe+0x1a2b" for an address inside a loaded module, else the bare
// address "0x...".
std::wstring describeAddress(const void *address);

// ---- Window integration --------------------------------------------------------

// Taskbar progress of a top-level window (an HWND) through ITaskbarList3.
enum class ProgressState { None, Normal, Paused, Error, Indeterminate };
bool setTaskbarProgress(void *window, ProgressState state, double fraction);

// A notification balloon from the notification area, removed again after a while.
bool showNotification(const std::wstring &title, const std::wstring &body);

// The folder picker (IFileOpenDialog with FOS_PICKFOLDERS), modal to the
// owner window; absent when cancelled or unavailable.
std::optional<std::wstring> pickFolder(void *ownerWindow, const std::wstring &title,
                                       const std::wstring &initialFolder = {});

// Keeps the display (and the system) from going to sleep while on, through
// SetThreadExecutionState with ES_CONTINUOUS: it holds for the calling
// thread until the same thread turns it off (or ends). False when refused.
bool keepDisplayAwake(bool on);

// ---- Texts -------------------------------------------------------------------

std::wstring widen(const std::string &utf8);
std::string narrow(const std::wstring &utf16);
std::string base64Encode(const std::string &bytes);
std::optional<std::string> base64Decode(const std::string &text);

} // namespace velmora::win32
