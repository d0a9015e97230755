// display.h: the copy of the game's 640 x 480 picture to the display, each game pixel a
// k x k block (nearest neighbour, whole numbers only), in a window or on the whole screen.
#pragma once

struct BITMAP;

constexpr int DISPLAY_MAX_SCALE = 8;
// Room left on a monitor's height for panels and the title bar when the window's scale
// is chosen and the window manager names no work area.
constexpr int DISPLAY_DESKTOP_MARGIN = 100;
// Room left in the work area (which has no panels) for the window manager's frame: the
// title bar's height and the borders.
constexpr int DISPLAY_FRAME_MARGIN_H = 40;
constexpr int DISPLAY_FRAME_MARGIN_W = 10;

// The largest whole scale k, at least 1 and at most DISPLAY_MAX_SCALE, for which
// 640k x 480k fits in w x h.
int display_fit(int w, int h);

// A rectangle of the X screen, in its pixels: a monitor, or a window.
struct DisplayRect {
    int x, y, w, h;
};

// Full screen through the window manager on one monitor of a desktop: which monitor, the
// size of the game's window there (the monitor's, or 640 x 480 where the monitor is
// smaller), the scale and the picture's place in the window.
struct DisplayFullPlace {
    int monitor; // index into the monitors given
    DisplayRect window;
    int scale, left, top;
};

// The monitor holding the point (x, y), the centre of the game's window; a point on no
// monitor takes the nearest one. n > 0 monitors.
DisplayFullPlace display_full_place(const DisplayRect *monitors, int n, int x, int y);

// The scale a window of the game's choosing opens at, before it is known which monitor
// the window manager puts it on: the largest that fits every monitor's area (so that the
// window is never larger than the monitor it lands on), areas[0 ... n-1]; 1 for n = 0.
int display_start_scale(const DisplayRect *areas, int n);

// The part of the desktop that a window on this monitor may take: the work area's part on
// it (work, where the window manager gives one and it meets the monitor), else the monitor
// less room for panels at the top (DISPLAY_DESKTOP_MARGIN with the frame's margin). The
// window's picture gets this less the frame's margins.
DisplayRect display_area(const DisplayRect &monitor, const DisplayRect *work);

// The scale of a window on that area: the largest whole one whose picture and frame fit.
int display_area_scale(const DisplayRect &area);

// Start-up, main thread, once Allegro is installed: opens the window at the given scale,
// or with scale 0 at display_start_scale (the whole desktop where the X server names no
// monitors); display_follow_desktop then gives it the largest scale that fits the area of
// the monitor it has landed on. (Where the window manager will put a new window is not
// known beforehand: weston puts it where the pointer is, and Xwayland does not tell where
// the pointer is while it is over no X window.)
// A window too large for the X server falls back to 640 x 480. Returns false, with
// allegro_error set, when no window could be opened at all.
bool display_open(int scale);

// Main thread, between frames (display_present calls it, a few times a second at most):
// follows what the desktop did to the window. The window manager's full screen (a
// shortcut, a task list's menu) switches the game to its full screen as the options
// screen does, and leaving it back to the window; a maximized or resized window is given
// its size back; a window of the game's chosen scale (scale 0 at start-up) takes the
// scale that fits the area of the monitor it landed on once it has opened, and later,
// moved to another monitor, the one that fits there if it is larger than that area.
void display_follow_desktop();

// Whether full screen is in force.
bool display_fullscreen();

// Main thread. Full screen without a change of the monitor's mode, the picture at the
// largest scale that fits, centred on black. Under a window manager that offers full
// screen (EWMH), a window of the size of the monitor holding the game's window, put in
// full screen by the window manager there; without one, Allegro's full-screen window over
// the whole X screen, failing that its 640 x 480 full-screen mode; failing that, the
// window again. Off: the scaled window, centred in the area of the monitor it was on.
// Returns whether the requested mode is in force. Ends the program if not even the mode
// that was in force can be set again.
bool display_set_fullscreen(bool on);

// Main thread, once a frame: copies picture (640 x 480, 16-bit) to the display.
void display_present(BITMAP *picture);

// The scale in force.
int display_scale();

// Before display_open, for measuring: the screen's colour depth for the whole run, 16 (Allegro
// converts every pixel written on a true-colour desktop) or 32, instead of the one
// chosen from the desktop's depth.
void display_force_depth(int d);
