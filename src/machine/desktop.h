// desktop.h: the game's window as the desktop sees it: its class, name, icon and process,
// and the window's close button.
#pragma once

#include "display.h"

#include <vector>

// Start-up, main thread, before Allegro is installed (installing it makes the first
// window): the class ("hoplark" / "Hoplark") and the WM_HINTS icon that Allegro gives
// every window it creates; and, each time before Allegro maps the window, no maximize
// offered (_MOTIF_WM_HINTS) and no state left over from the window manager's last look.
void desktop_start();

// Main thread, right after every successful set_gfx_mode (a mode set recreates the game's
// windows): the window's UTF-8 name, its icons at 16, 32, 48 and 64 pixels, the process
// id and the machine's name, set again on the new windows; and the close button's
// callback.
void desktop_window_made();

// Any thread: whether the desktop asked the game to close its window (the title bar's
// close button, Alt+F4, a dock's "Close").
bool desktop_close_requested();

// Main thread, once Allegro is installed: the X screen's monitors from RandR 1.5, else
// Xinerama's heads, in the server's order (the order _NET_WM_FULLSCREEN_MONITORS counts
// in), and in *primary the index of the primary one (0 where none is marked). Empty when
// the server tells neither.
std::vector<DisplayRect> desktop_monitors(int *primary);

// Main thread: whether a window manager runs that puts a window in full screen when asked
// (it lists _NET_WM_STATE_FULLSCREEN in _NET_SUPPORTED, and its check window is there).
bool desktop_wm_full_screen();

// Main thread: the part of the game's window that Allegro draws in, on the X screen.
// False when there is no window.
bool desktop_window_rect(DisplayRect *r);

// Main thread: the top left, on the X screen, of the game's window's top-level window (the
// window manager's frame around it, where it has one). False when there is no window.
bool desktop_frame_origin(int *x, int *y);

// Main thread, after a windowed mode set: asks for the game's window (its frame's top
// left) at (x, y) on the X screen.
void desktop_move_window(int x, int y);

// Main thread: where the pointer is on the X screen. False when it is not on the game's
// screen.
bool desktop_pointer(int *x, int *y);

// Main thread: the desktop's work area (the screen less panels and docks) as the window
// manager tells it in _NET_WORKAREA for the current desktop. False where none is given.
bool desktop_work_area(DisplayRect *r);

// What the window manager holds the game's managed window in (_NET_WM_STATE).
struct DesktopWmState {
    bool known;     // the window and its property could be read
    bool full;      // _NET_WM_STATE_FULLSCREEN
    bool maximized; // either of _NET_WM_STATE_MAXIMIZED_VERT / _HORZ
    int w, h;       // the managed window's size, which the game's drawing fills
};
// Main thread.
DesktopWmState desktop_wm_state();

// Main thread: asks the window manager to take the game's window out of the maximized
// state, and the window back to w x h.
void desktop_unmaximize(int w, int h);

// Main thread, after a mode set: the desktop's pointer over the game's window (the
// window) or none (full screen).
void desktop_show_pointer(bool show);

// Main thread: asks the window manager to put the game's window in full screen, on
// monitor (an index into desktop_monitors' list, where the manager can be told one), or
// to take it out of full screen.
void desktop_full_screen(bool on, int monitor);

// Main thread: whether the game's window can change its size, and leave or take its frame,
// over one screen made for the whole run (Windows: Allegro's windowed drivers draw the
// screen's top left part into the window, clipped to it, so no mode set is needed when the
// window changes). Where not (X11), every size of the window is a mode set of its own.
bool desktop_resizes_window();

// Main thread, after each windowed mode set and each change of the window's size (where
// desktop_resizes_window): the window framed, its inside w x h, shown; the first time
// centred in its monitor's work area.
void desktop_size_window(int w, int h);

// Main thread, after each mode set: the window's size as the window manager is told it
// (WM_NORMAL_HINTS on X11): fixed at w x h in a window (the same least and largest size,
// so that no maximize and no resizing is offered), free with w and h 0 in full screen, so
// that the window manager can size the window to the monitor. Nothing where the game sizes
// its window itself (Windows).
void desktop_fix_size(int w, int h);
