/*
 * Drives the taskbar progress, a notification balloon, the folder picker and the display's sleep
 * state. The taskbar and picker calls set up COM for their own duration and release their
 * interfaces before leaving it. Notifications share one hidden window and one icon id for the
 * whole process, and a timer on that window removes the icon later. That removal needs the thread
 * that created the window to keep dispatching messages.
 */
#include "win32api.h"

#include <windows.h>
#include <shellapi.h>
#include <shobjidl.h>

namespace velmora::win32 {

namespace {

// COM for the calling thread, for as long as the guard lives.
class ComScope
{
public:
    ComScope() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) { }
    ~ComScope()
    {
        // S_FALSE, for COM already up in the same mode, is a success and must be balanced too.
        // RPC_E_CHANGED_MODE added no reference, so balancing it would take away someone else's.
        if (SUCCEEDED(hr_))
            CoUninitialize();
    }
    // RPC_E_CHANGED_MODE: COM is already up in another mode, which serves too.
    bool ok() const { return SUCCEEDED(hr_) || hr_ == RPC_E_CHANGED_MODE; }

private:
    HRESULT hr_;
};

// Owns one interface reference and releases it at scope end. Declare it after the ComScope: locals
// are destroyed in reverse order, so the release then comes before CoUninitialize.
template <class T>
struct ComPtr
{
    T *p = nullptr;
    ~ComPtr()
    {
        if (p)
            p->Release();
    }
    T *operator->() const { return p; }
};

constexpr UINT notifyIconId = 1;
constexpr UINT_PTR removeTimer = 1;
constexpr UINT notificationShownMs = 10000;

LRESULT CALLBACK notifyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == removeTimer) {
        // A window timer repeats until it is killed, and one removal is enough.
        KillTimer(window, removeTimer);
        NOTIFYICONDATAW data;
        ZeroMemory(&data, sizeof data);
        data.cbSize = sizeof data;
        data.hWnd = window;
        data.uID = notifyIconId;
        Shell_NotifyIconW(NIM_DELETE, &data);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A message-only window that owns the notification icon.
HWND notifyWindow()
{
    // Created once, on the first call, and the window belongs to that calling thread. A failed
    // creation is kept as well, so later calls return null without trying again.
    static HWND window = [] {
        WNDCLASSW wc;
        ZeroMemory(&wc, sizeof wc);
        wc.lpfnWndProc = notifyProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"VelmoraNotify";
        RegisterClassW(&wc);
        return CreateWindowExW(0, L"VelmoraNotify", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    }();
    return window;
}

// Copies at most capacity - 1 characters and ends with a NUL, cutting longer text. The capacity
// counts characters and must be at least 1, or the subtraction wraps round.
void copyInto(wchar_t *target, size_t capacity, const std::wstring &text)
{
    const size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    text.copy(target, n);
    target[n] = L'\0';
}

} // namespace

bool setTaskbarProgress(void *window, ProgressState state, double fraction)
{
    const HWND hwnd = static_cast<HWND>(window);
    if (!hwnd || !IsWindow(hwnd))
        return false;
    ComScope com;
    if (!com.ok())
        return false;
    ComPtr<ITaskbarList3> taskbar;
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                reinterpret_cast<void **>(&taskbar.p)))
        || FAILED(taskbar->HrInit()))
        return false;
    TBPFLAG flag = TBPF_NOPROGRESS;
    switch (state) {
    case ProgressState::None: flag = TBPF_NOPROGRESS; break;
    case ProgressState::Normal: flag = TBPF_NORMAL; break;
    case ProgressState::Paused: flag = TBPF_PAUSED; break;
    case ProgressState::Error: flag = TBPF_ERROR; break;
    case ProgressState::Indeterminate: flag = TBPF_INDETERMINATE; break;
    }
    if (FAILED(taskbar->SetProgressState(hwnd, flag)))
        return false;
    // The other two states have no amount, and setting a value during Indeterminate would turn the
    // bar into a normal one.
    if (state == ProgressState::Normal || state == ProgressState::Paused || state == ProgressState::Error) {
        const double clamped = fraction < 0 ? 0 : fraction > 1 ? 1 : fraction;
        // The fraction becomes thousandths, rounded to the nearest: 0.3337 gives 334 of 1000, and
        // 1.7 is first clamped to 1.
        if (FAILED(taskbar->SetProgressValue(hwnd, ULONGLONG(clamped * 1000 + 0.5), 1000)))
            return false;
    }
    return true;
}

bool showNotification(const std::wstring &title, const std::wstring &body)
{
    const HWND window = notifyWindow();
    if (!window)
        return false;
    NOTIFYICONDATAW data;
    ZeroMemory(&data, sizeof data);
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = notifyIconId;
    data.uFlags = NIF_ICON | NIF_TIP | NIF_INFO;
    data.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    data.dwInfoFlags = NIIF_INFO;
    copyInto(data.szTip, sizeof data.szTip / sizeof(wchar_t), title);
    copyInto(data.szInfoTitle, sizeof data.szInfoTitle / sizeof(wchar_t), title);
    copyInto(data.szInfo, sizeof data.szInfo / sizeof(wchar_t), body);
    // A new notification replaces the one still shown.
    if (!Shell_NotifyIconW(NIM_MODIFY, &data) && !Shell_NotifyIconW(NIM_ADD, &data))
        return false;
    // Setting the same timer id again restarts it, so a replacing notification gets its full ten
    // seconds.
    SetTimer(window, removeTimer, notificationShownMs, nullptr);
    return true;
}

std::optional<std::wstring> pickFolder(void *ownerWindow, const std::wstring &title, const std::wstring &initialFolder)
{
    ComScope com;
    if (!com.ok())
        return std::nullopt;
    ComPtr<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                reinterpret_cast<void **>(&dialog.p))))
        return std::nullopt;
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // The new flags are added to the dialog's defaults. FOS_FORCEFILESYSTEM limits the choice to
    // items with a file system path, which GetDisplayName asks for below.
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    if (!title.empty())
        dialog->SetTitle(title.c_str());
    if (!initialFolder.empty()) {
        // A start folder that cannot be resolved is ignored, and the dialog opens where it would
        // by itself.
        ComPtr<IShellItem> folder;
        if (SUCCEEDED(SHCreateItemFromParsingName(initialFolder.c_str(), nullptr, IID_IShellItem,
                                                  reinterpret_cast<void **>(&folder.p))))
            dialog->SetFolder(folder.p);
    }
    if (FAILED(dialog->Show(static_cast<HWND>(ownerWindow))))
        return std::nullopt; // cancelled
    ComPtr<IShellItem> picked;
    if (FAILED(dialog->GetResult(&picked.p)))
        return std::nullopt;
    PWSTR path = nullptr;
    if (FAILED(picked->GetDisplayName(SIGDN_FILESYSPATH, &path)) || !path)
        return std::nullopt;
    std::wstring out(path);
    // The shell allocated the path, so it is freed here, after the copy into out.
    CoTaskMemFree(path);
    return out;
}

} // namespace velmora::win32

namespace velmora::win32 {

bool keepDisplayAwake(bool on)
{
    // ES_CONTINUOUS alone clears the earlier requests; with the other flags it keeps them in force
    // until the next such call.
    const EXECUTION_STATE state = on ? ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED : ES_CONTINUOUS;
    // The call returns the previous state, and 0 means failure.
    return SetThreadExecutionState(state) != 0;
}

} // namespace velmora::win32
