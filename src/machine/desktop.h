// desktop.h: the game's window as the desktop sees it: its class, name, icon and process,
// and the window's close button.
#pragma once

#include "display.h"

#include <vector>

// Start-up, main thread, before Allegro is installed (installing it makes the first
// window): the class ("hoplark" / "Hoplark") and the WM_HINTS icon that Allegro gives
// every window it creates.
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

// Main thread, after a windowed mode set: asks for the game's window (its frame's top
// left) at (x, y) on the X screen.
void desktop_move_window(int x, int y);

// Main thread: asks the window manager to put the game's window in full screen, on
// monitor (an index into desktop_monitors' list, where the manager can be told one), or
// to take it out of full screen. (Allegro hides the pointer over its window.)
void desktop_full_screen(bool on, int monitor);
