/*
 * Starts programs without a console window, either leaving them to run or waiting for their exit
 * code. Every start goes through create; what differs is how the command line is made and what
 * happens to the process handle afterwards.
 */
#include "win32api.h"

#include <windows.h>

namespace velmora::win32 {

namespace {

// CreateProcessW with the executable as the application name, so that the
// command line never decides which program runs.
bool create(const std::wstring &executable, std::wstring commandLine, PROCESS_INFORMATION &info)
{
    // A quote in the path would end the quoted first word of the command line early and shift the
    // arguments after it.
    if (executable.empty() || executable.find(L'"') != std::wstring::npos)
        return false;
    STARTUPINFOW startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    ZeroMemory(&info, sizeof info);
    // CreateProcessW may write into the command line, so it gets a writable copy with its own
    // terminating null.
    std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back(L'\0');
    return CreateProcessW(executable.c_str(), buffer.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                          nullptr, &startup, &info)
        != 0;
}

bool startDetached(const std::wstring &executable, const std::wstring &commandLine)
{
    PROCESS_INFORMATION info;
    if (!create(executable, commandLine, info))
        return false;
    // Closing the handles does not stop the process; leaving them open would leak two handles per
    // start.
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return true;
}

} // namespace

bool startProcess(const std::wstring &executable, const std::vector<std::wstring> &arguments)
{
    return startDetached(executable, buildCommandLine(executable, arguments));
}

// The text is appended as it is, so the caller must already have quoted it by the command-line
// rules, unlike the list given to startProcess.
bool startCommandLine(const std::wstring &executable, const std::wstring &argumentText)
{
    return startDetached(executable, L"\"" + executable + L"\" " + argumentText);
}

std::optional<unsigned long> runAndWait(const std::wstring &executable, const std::vector<std::wstring> &arguments,
                                        unsigned long timeoutMs)
{
    PROCESS_INFORMATION info;
    if (!create(executable, buildCommandLine(executable, arguments), info))
        return std::nullopt;
    CloseHandle(info.hThread);
    std::optional<unsigned long> result;
    // After a timeout the program keeps running and the result stays empty. An empty result
    // therefore means a failed start, a timeout or an unreadable exit code, while an exit code of
    // 0 is a real value.
    if (WaitForSingleObject(info.hProcess, timeoutMs) == WAIT_OBJECT_0) {
        DWORD code = 0;
        if (GetExitCodeProcess(info.hProcess, &code))
            result = code;
    }
    CloseHandle(info.hProcess);
    return result;
}

} // namespace velmora::win32
