// refresh.h: the refresh rate of the monitor the game's window is on, which the frame limit
// follows by default (frame_limit.h). Rates are in millihertz; 0 means none is known.
#pragma once

#include "display.h"

#include <cstdint>
#include <vector>

// The refresh rate of a display mode from its timings: the pixel clock in Hz over the
// pixels of a whole frame, blanking included (h_total x v_total). An interlaced mode shows
// a field, half the lines, each refresh; a doublescan mode shows each line twice. 0 for
// a mode with no timings (a clock or a total of 0).
int64_t refresh_of_timings(uint64_t dot_clock, unsigned h_total, unsigned v_total, bool interlace,
                           bool doublescan);

// A monitor's picture on the screen (an X CRTC) and the rate of the mode it shows.
struct RefreshCrtc {
    DisplayRect at;
    int64_t millihertz;
    bool primary;
};

// The rate the window is shown at: that of the first CRTC holding the point (x, y), the
// window's centre, when there is one (centre true); else the primary CRTC's, else the
// first one's; 0 with no CRTC.
int64_t refresh_pick(const std::vector<RefreshCrtc> &crtcs, bool centre, int x, int y);

// Main thread: the refresh rate of the monitor showing the game's window (X11: RandR's
// current modes; Windows: the display's frequency), 0 where none is reported.
int64_t refresh_of_window();

// Main thread, display.cpp, after every mode set and at each of its looks at the desktop
// (a few times a second): reads the window's monitor's rate again and hands it to the
// frame limit, so that a window moved to another monitor, or a monitor given another mode,
// is drawn at its rate.
void refresh_follow();
