#include "shell/framehittest.h"

#include <QWindow>

#ifdef Q_OS_WIN
#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>

#include <windows.h>
#include <windowsx.h>

namespace velmora {
namespace {

// The width of the resize band inside the window's edges, in device pixels.
constexpr int resizeBorder = 8;

class FrameHitTest : public QAbstractNativeEventFilter
{
public:
    explicit FrameHitTest(QWindow *window) : window_(window)
    {
        const HWND hwnd = handle();
        // A thick frame and the maximize box bring back resizing, snapping
        // and the system's maximize animations; the caption stays hidden.
        const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
        SetWindowLongW(hwnd, GWL_STYLE, style | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_MINIMIZEBOX);
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *result) override
    {
        if (!window_ || type != "windows_generic_MSG")
            return false;
        MSG *msg = static_cast<MSG *>(message);
        if (msg->hwnd != handle())
            return false;
        if (msg->message == WM_NCCALCSIZE && msg->wParam == TRUE) {
            // The whole window is client area; a maximized window is kept
            // inside the monitor's work area instead of overhanging it.
            if (IsZoomed(msg->hwnd)) {
                auto *params = reinterpret_cast<NCCALCSIZE_PARAMS *>(msg->lParam);
                MONITORINFO info{sizeof(MONITORINFO)};
                if (GetMonitorInfoW(MonitorFromWindow(msg->hwnd, MONITOR_DEFAULTTONEAREST), &info))
                    params->rgrc[0] = info.rcWork;
            }
            *result = 0;
            return true;
        }
        if (msg->message == WM_NCHITTEST) {
            if (IsZoomed(msg->hwnd))
                return false;
            RECT rect;
            GetWindowRect(msg->hwnd, &rect);
            const int x = GET_X_LPARAM(msg->lParam);
            const int y = GET_Y_LPARAM(msg->lParam);
            const bool left = x < rect.left + resizeBorder;
            const bool right = x >= rect.right - resizeBorder;
            const bool top = y < rect.top + resizeBorder;
            const bool bottom = y >= rect.bottom - resizeBorder;
            LRESULT hit = 0;
            if (top && left)
                hit = HTTOPLEFT;
            else if (top && right)
                hit = HTTOPRIGHT;
            else if (bottom && left)
                hit = HTBOTTOMLEFT;
            else if (bottom && right)
                hit = HTBOTTOMRIGHT;
            else if (left)
                hit = HTLEFT;
            else if (right)
                hit = HTRIGHT;
            else if (top)
                hit = HTTOP;
            else if (bottom)
                hit = HTBOTTOM;
            if (!hit)
                return false;
            *result = hit;
            return true;
        }
        return false;
    }

private:
    HWND handle() const { return reinterpret_cast<HWND>(window_ ? window_->winId() : 0); }

    QPointer<QWindow> window_;
};

} // namespace

void installFrameHitTest(QWindow *window)
{
    // Lives as long as the application.
    qApp->installNativeEventFilter(new FrameHitTest(window));
}

} // namespace velmora

#else

namespace velmora {

void installFrameHitTest(QWindow *)
{
    // Other systems keep the window manager's own handling.
}

} // namespace velmora

#endif
