// frame_limit.h: the frame limit. By default the main thread's loops draw at the display's
// refresh rate (refresh.h reads it); --max-fps N sets another limit, and --max-fps 0 none:
// the loops then run flat out. Every pass of a loop ends by resting until its turn comes.
#pragma once

#include <cstdint>

constexpr int FRAME_LIMIT_MIN = 10;
constexpr int FRAME_LIMIT_MAX = 1000;
// The limit where the display tells no rate of its own (Xvfb's modes have none).
constexpr int FRAME_LIMIT_UNKNOWN_RATE = 60;

// Main thread, at start-up (--max-fps) and in hoplark-measure's phases: at most fps passes
// a second from now on (FRAME_LIMIT_MIN ... FRAME_LIMIT_MAX), or 0 for no limit, whatever
// the display's rate.
void frame_limit_set(int fps);

// Main thread, hoplark-measure: back to the default, the display's rate as last told.
void frame_limit_default();

// Main thread, each time the display's rate is read (refresh_follow): the refresh rate of
// the monitor the window is on, in millihertz, 0 where none is known. It becomes the limit,
// kept within FRAME_LIMIT_MIN ... FRAME_LIMIT_MAX, unless frame_limit_set chose one.
void frame_limit_display(int64_t millihertz);

// Any time on the main thread: the limit in force, in millihertz; 0 for none.
int64_t frame_limit_millihertz();

// Main thread, once a pass, after its frame is shown (sys_present): rests until the next
// pass is due. The passes are due at whole periods from the first one, so the rate does
// not drift, and a pass that ran late rests that much less; but after a wait of more than
// a whole period (a menu's rest, a slow switch to full screen) the count starts afresh
// instead of running several passes back to back. Returns at once with no limit.
void frame_limit_wait();
