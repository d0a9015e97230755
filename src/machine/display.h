// display.h: the copy of the game's 640 x 480 picture to the display, each game pixel a
// k x k block (nearest neighbour, whole numbers only), in a window or on the whole screen.
#pragma once

struct BITMAP;

constexpr int DISPLAY_MAX_SCALE = 8;
// Room left on the desktop's height for panels and the title bar when the window's scale
// is chosen.
constexpr int DISPLAY_DESKTOP_MARGIN = 100;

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

// Start-up, main thread, once Allegro is installed: opens the window at the given scale,
// or with scale 0 at the largest one that fits the primary monitor (the whole desktop
// where the X server names no monitors) less DISPLAY_DESKTOP_MARGIN.
// A window too large for the X server falls back to 640 x 480. Returns false, with
// allegro_error set, when no window could be opened at all.
bool display_open(int scale);

// Main thread. Full screen without a change of the monitor's mode, the picture at the
// largest scale that fits, centred on black. Under a window manager that offers full
// screen (EWMH), a window of the size of the monitor holding the game's window, put in
// full screen by the window manager there; without one, Allegro's full-screen window over
// the whole X screen, failing that its 640 x 480 full-screen mode; failing that, the
// window again. Off: the scaled window, on the same monitor.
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
