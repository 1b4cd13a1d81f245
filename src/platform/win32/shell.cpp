/*
 * Hands targets to the shell and explorer, and wraps file checks, environment variables, file
 * holds and named locks. The explorer calls build a quoted argument text and pass it to
 * startCommandLine. Holds and locks travel as plain void pointers in which null means not held, so
 * whoever takes one must give it to the matching release function, which accepts null.
 */
#include "win32api.h"

#include <windows.h>
#include <shellapi.h>

namespace velmora::win32 {

bool shellOpen(const std::wstring &target)
{
    const HINSTANCE result = ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // The returned HINSTANCE is really a number: 2, for example, means that the file was not
    // found.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

namespace {

std::wstring explorer()
{
    const auto root = environmentValue(L"SystemRoot");
    return (root ? *root : std::wstring(L"C:\\Windows")) + L"\\explorer.exe";
}

bool hasQuote(const std::wstring &path)
{
    // A quote inside the path would end the quoted argument early and split the rest off.
    return path.find(L'"') != std::wstring::npos;
}

} // namespace

bool openFolder(const std::wstring &folder)
{
    if (folder.empty() || hasQuote(folder))
        return false;
    return startCommandLine(explorer(), L"\"" + folder + L"\"");
}

bool revealFile(const std::wstring &file)
{
    if (file.empty() || hasQuote(file))
        return false;
    return startCommandLine(explorer(), L"/select,\"" + file + L"\"");
}

bool fileExists(const std::wstring &path)
{
    if (path.empty())
        return false;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::wstring> environmentValue(const std::wstring &name)
{
    std::vector<wchar_t> buffer(256);
    for (int attempt = 0; attempt < 4; ++attempt) {
        // An empty variable also returns 0 and may leave the last error alone, so an older
        // ERROR_ENVVAR_NOT_FOUND must be cleared first.
        SetLastError(ERROR_SUCCESS);
        const DWORD n = GetEnvironmentVariableW(name.c_str(), buffer.data(), DWORD(buffer.size()));
        if (n == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND)
                return std::nullopt;
            return std::wstring();
        }
        if (n < buffer.size())
            return std::wstring(buffer.data(), n);
        // When the buffer is too small, n is the needed size with the NUL; on success it excludes
        // the NUL.
        buffer.resize(n);
    }
    return std::nullopt;
}

void *holdFile(const std::wstring &path)
{
    // FILE_SHARE_READ alone: no FILE_SHARE_WRITE and no FILE_SHARE_DELETE.
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

void releaseFile(void *handle)
{
    if (handle)
        CloseHandle(handle);
}

void *takeNamedLock(const std::wstring &name, bool *heldElsewhere)
{
    *heldElsewhere = false;
    HANDLE handle = CreateMutexW(nullptr, TRUE, name.c_str());
    if (!handle) {
        *heldElsewhere = GetLastError() == ERROR_ACCESS_DENIED;
        return nullptr;
    }
    // The existence of the name decides, not ownership, so this handle must be closed or it would
    // keep the name alive.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(handle);
        *heldElsewhere = true;
        return nullptr;
    }
    return handle;
}

void releaseNamedLock(void *handle)
{
    if (!handle)
        return;
    // ReleaseMutex works only on the thread that took the mutex; closing the handle works on any.
    ReleaseMutex(handle);
    CloseHandle(handle);
}

} // namespace velmora::win32
