// desktop_win.cpp: the game's window as Windows sees it. Allegro makes one window for the
// whole run, on a thread of its own, with the icon resource named "allegro_icon" (the
// game's icon, hoplark.rc) for its class; the title is set by display.cpp. Full screen is
// that window without its frame, covering its monitor: no change of the monitor's mode.
//
// Every call here but desktop_close_requested runs on the main thread. Calls that change
// the window send it messages that Allegro's window thread answers; none of them is made
// while holding one of Allegro's locks.
#include "desktop.h"
#include "keyboard.h"

#include <allegro.h>
#include <winalleg.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace
{

std::atomic<bool> close_asked{false};

// The window's style and place before full screen, to go back to.
LONG_PTR framed_style = 0;
bool framed = true;
// Placed by the game: the first desktop_size_window centres the window.
bool placed = false;

// Called by Allegro on its window thread when the window gets WM_CLOSE (the close button,
// Alt+F4, the taskbar's Close), once per request. Only records it: the main thread's loops
// read it between passes and end the game as Exit does.
void close_button()
{
    close_asked.store(true, std::memory_order_relaxed);
}

// Called by EnumDisplayMonitors on the calling thread, once per monitor, in Windows'
// order.
BOOL CALLBACK add_monitor(HMONITOR m, HDC, LPRECT, LPARAM list)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(m, &info)) {
        auto *out = reinterpret_cast<std::vector<std::pair<DisplayRect, bool>> *>(list);
        const RECT &r = info.rcMonitor;
        out->push_back({{int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top)},
                        (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
    }
    return TRUE;
}

} // namespace

// Set by our Allegro patch: its windowed mode sets leave the window's place and size to
// the game (desktop_size_window, desktop_full_screen).
extern "C" int win_window_sized_by_program;

// Allegro takes its window's icon from the executable's resources, and its class and name
// are its own; it is only told to leave the window's size to the game.
void desktop_start()
{
    win_window_sized_by_program = TRUE;
}

void desktop_window_made()
{
    set_close_button_callback(close_button);
    // The game runs on behind other windows, as on Linux. (Allegro's default on Windows
    // suspends the main thread while the window is not the active one, and a change of
    // the window's style for full screen can leave it suspended.)
    set_display_switch_mode(SWITCH_BACKGROUND);
    // Allegro dropped every switch callback with that (and with the mode set before it):
    // the keyboard's watch on the focus is set again.
    keyboard_watch_focus();
}

bool desktop_close_requested()
{
    return close_asked.load(std::memory_order_relaxed);
}

std::vector<DisplayRect> desktop_monitors(int *primary)
{
    std::vector<std::pair<DisplayRect, bool>> found;
    EnumDisplayMonitors(nullptr, nullptr, add_monitor, reinterpret_cast<LPARAM>(&found));
    std::vector<DisplayRect> out;
    *primary = 0;
    for (const auto &[r, is_primary] : found) {
        if (r.w <= 0 || r.h <= 0) continue;
        if (is_primary) *primary = int(out.size());
        out.push_back(r);
    }
    return out;
}

// Windows lets any program take its window's frame away and cover a monitor with it.
bool desktop_wm_full_screen()
{
    return true;
}

bool desktop_window_rect(DisplayRect *r)
{
    HWND w = win_get_window();
    RECT c;
    POINT at{0, 0};
    if (!w || !GetClientRect(w, &c) || !ClientToScreen(w, &at)) return false;
    *r = {int(at.x), int(at.y), int(c.right - c.left), int(c.bottom - c.top)};
    return true;
}

void desktop_move_window(int x, int y)
{
    if (HWND w = win_get_window())
        SetWindowPos(w, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void desktop_full_screen(bool on, int monitor)
{
    HWND w = win_get_window();
    if (!w) return;
    if (on) {
        int primary = 0;
        const std::vector<DisplayRect> monitors = desktop_monitors(&primary);
        if (monitors.empty()) return;
        const DisplayRect &m =
            monitors[size_t(monitor >= 0 && monitor < int(monitors.size()) ? monitor : primary)];
        if (framed) framed_style = GetWindowLongPtrW(w, GWL_STYLE);
        framed = false;
        SetWindowLongPtrW(w, GWL_STYLE, (framed_style & ~LONG_PTR(WS_OVERLAPPEDWINDOW)) | WS_POPUP);
        SetWindowPos(w, HWND_TOP, m.x, m.y, m.w, m.h, SWP_FRAMECHANGED | SWP_SHOWWINDOW);
        // The restyled window is made the active one again, so the keyboard comes back
        // to it (Allegro lets go of the keys whenever its window stops being active).
        SetForegroundWindow(w);
    } else if (!framed) {
        framed = true;
        SetWindowLongPtrW(w, GWL_STYLE, framed_style);
        SetWindowPos(w, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
        SetForegroundWindow(w);
    }
}

// The window resizes over Allegro's screen: its drivers for a window draw the part of the
// screen that the window shows, clipped to it, and resize nothing themselves.
bool desktop_resizes_window()
{
    return true;
}

// The window's size is set by the game itself (desktop_size_window); its style offers no
// maximize.
void desktop_fix_size(int, int) {}

void desktop_size_window(int w, int h)
{
    HWND win = win_get_window();
    if (!win) return;
    if (!framed) SetWindowLongPtrW(win, GWL_STYLE, framed_style);
    framed = true;
    RECT r{0, 0, w, h};
    AdjustWindowRectEx(&r, DWORD(GetWindowLongPtrW(win, GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongPtrW(win, GWL_EXSTYLE)));
    const int fw = int(r.right - r.left), fh = int(r.bottom - r.top);
    UINT flags = SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW;
    int x = 0, y = 0;
    DisplayRect area{};
    if (placed)
        flags |= SWP_NOMOVE;
    else if (desktop_work_area(&area))
        x = area.x + std::max(0, (area.w - fw) / 2), y = area.y + std::max(0, (area.h - fh) / 2);
    placed = true;
    SetWindowPos(win, nullptr, x, y, fw, fh, flags);
    SetForegroundWindow(win);
}

bool desktop_frame_origin(int *x, int *y)
{
    HWND w = win_get_window();
    RECT r;
    if (!w || !GetWindowRect(w, &r)) return false;
    *x = int(r.left), *y = int(r.top);
    return true;
}

bool desktop_pointer(int *x, int *y)
{
    POINT p;
    if (!GetCursorPos(&p)) return false;
    *x = int(p.x), *y = int(p.y);
    return true;
}

// Windows keeps a work area for each monitor: the one of the monitor that holds the
// window (the primary before there is a window).
bool desktop_work_area(DisplayRect *r)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    HMONITOR m = MonitorFromWindow(win_get_window(), MONITOR_DEFAULTTOPRIMARY);
    if (!m || !GetMonitorInfoW(m, &info)) return false;
    const RECT &a = info.rcWork;
    *r = {int(a.left), int(a.top), int(a.right - a.left), int(a.bottom - a.top)};
    return r->w > 0 && r->h > 0;
}

// The game's own full screen is the only full screen here (Windows has no window manager
// to ask for one); a maximized window (Windows can be asked to maximize any window, from
// the taskbar say) is given its size back.
DesktopWmState desktop_wm_state()
{
    DesktopWmState st{};
    HWND w = win_get_window();
    RECT c;
    if (!w || !GetClientRect(w, &c)) return st;
    st.known = true;
    st.full = !framed;
    st.maximized = IsZoomed(w) != 0;
    st.w = int(c.right - c.left), st.h = int(c.bottom - c.top);
    return st;
}

void desktop_unmaximize(int w, int h)
{
    HWND win = win_get_window();
    if (!win) return;
    if (IsZoomed(win)) ShowWindow(win, SW_RESTORE);
    RECT r{0, 0, w, h};
    AdjustWindowRectEx(&r, DWORD(GetWindowLongPtrW(win, GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongPtrW(win, GWL_EXSTYLE)));
    SetWindowPos(win, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The pointer over the window: the arrow, or in full screen a cursor with no pixels, as
// the window class's cursor (which Windows shows over the window).
void desktop_show_pointer(bool show)
{
    static HCURSOR blank = nullptr;
    HWND w = win_get_window();
    if (!w) return;
    if (!show && !blank) {
        // Every pixel kept as the screen shows it: AND mask all ones, XOR mask all zeros.
        BYTE and_mask[4 * 32], xor_mask[4 * 32] = {};
        for (BYTE &b : and_mask) b = 0xff;
        blank = CreateCursor(GetModuleHandleW(nullptr), 0, 0, 32, 32, and_mask, xor_mask);
    }
    HCURSOR c = show || !blank ? LoadCursorA(nullptr, IDC_ARROW) : blank;
    SetClassLongPtrW(w, GCLP_HCURSOR, LONG_PTR(c));
    SetCursor(c);
}
