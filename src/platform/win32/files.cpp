/*
 * Moves a file over another one, after putting both paths into the "\\?\" form that lifts the
 * usual path length limit. The conversion works on the text alone and does not look at the disk.
 */
#include "win32api.h"

#include <windows.h>

#include <algorithm>

namespace velmora::win32 {

std::wstring extendedLengthPath(const std::wstring &path)
{
    std::wstring p = path;
    // Slashes are changed first because the prefix tests below look for backslashes, and the
    // system does not convert "/" in a "\\?\" path.
    for (wchar_t &c : p) {
        if (c == L'/')
            c = L'\\';
    }
    if (p.rfind(L"\\\\?\\", 0) == 0 || p.rfind(L"\\\\.\\", 0) == 0)
        return p;
    // "\\server\share\..." is "\\?\UNC\server\share\...".
    if (p.size() > 2 && p[0] == L'\\' && p[1] == L'\\')
        return L"\\\\?\\UNC\\" + p.substr(2);
    // "C:\..." only: a relative path ("a\b", "C:a", "\a") is left to the
    // system, which resolves it against the current folder.
    const bool drive = p.size() >= 3 && ((p[0] >= L'A' && p[0] <= L'Z') || (p[0] >= L'a' && p[0] <= L'z'))
        && p[1] == L':' && p[2] == L'\\';
    if (!drive)
        return p;
    // The "\\?\" form is taken literally: "." and ".." are names there.
    std::wstring out = p.substr(0, 2);
    // Starts after "C:\" and resolves the parts as a stack: "C:\a\.\b\..\c" leaves "a" and "c" and
    // gives "\\?\C:\a\c". A ".." at the root is ignored, and doubled backslashes vanish as empty
    // parts.
    std::vector<std::wstring> parts;
    size_t at = 3;
    while (at <= p.size()) {
        const size_t end = std::min(p.find(L'\\', at), p.size());
        const std::wstring part = p.substr(at, end - at);
        if (part == L"..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != L".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    for (const std::wstring &part : parts)
        out += L"\\" + part;
    // The root must keep its backslash, as "C:" alone does not name the root folder.
    if (parts.empty())
        out += L"\\";
    return L"\\\\?\\" + out;
}

unsigned long replaceFile(const std::wstring &from, const std::wstring &to)
{
    const std::wstring source = extendedLengthPath(from);
    const std::wstring target = extendedLengthPath(to);
    // Copying is not allowed by these flags, so a move to another volume fails with an error.
    if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    const unsigned long error = GetLastError();
    // Zero means success to the caller, so a failure without an error code gets a general one.
    return error == 0 ? ERROR_GEN_FAILURE : error;
}

} // namespace velmora::win32
