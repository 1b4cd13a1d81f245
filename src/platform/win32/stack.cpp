/*
 * Collects return addresses of the current thread and turns an address into text for a report. The
 * two steps are separate: captureStack gathers bare pointers, and describeAddress looks up the
 * module that holds one of them.
 */
#include "win32api.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>

namespace velmora::win32 {

std::vector<void *> captureStack(unsigned skip, unsigned max)
{
    // The system takes at most 62 frames (skipped ones included) per call.
    std::vector<void *> frames(max);
    unsigned got = 0;
    // The extra frame is captureStack itself.
    unsigned first = skip + 1;
    while (got < max) {
        const DWORD want = DWORD(std::min<unsigned>(max - got, 62));
        const USHORT n = RtlCaptureStackBackTrace(DWORD(first + got), want, frames.data() + got, nullptr);
        got += n;
        // A short batch means that the stack has ended.
        if (n < want)
            break;
    }
    frames.resize(got);
    return frames;
}

std::wstring describeAddress(const void *address)
{
    wchar_t hex[32];
    HMODULE module = nullptr;
    // UNCHANGED_REFCOUNT takes no reference on the module, so there is nothing to free.
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCWSTR>(address), &module)
        && module) {
        wchar_t path[MAX_PATH];
        const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
        // A path that was cut off returns MAX_PATH, and the bare address is used instead.
        if (n > 0 && n < MAX_PATH) {
            std::wstring name(path, n);
            const size_t slash = name.find_last_of(L"\\/");
            if (slash != std::wstring::npos)
                name.erase(0, slash + 1);
            // The offset from the load address stays the same when the module is loaded elsewhere
            // in another run.
            const auto offset = reinterpret_cast<const char *>(address) - reinterpret_cast<const char *>(module);
            std::swprintf(hex, 32, L"+0x%llx", static_cast<unsigned long long>(offset));
            return name + hex;
        }
    }
    std::swprintf(hex, 32, L"0x%llx", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(address)));
    return hex;
}

} // namespace velmora::win32
