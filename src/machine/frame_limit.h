// frame_limit.h: the opt-in frame limit (--max-fps). Without it the main thread's loops
// run flat out; with it every pass of a loop ends by resting until its turn comes.
#pragma once

constexpr int FRAME_LIMIT_MIN = 10;
constexpr int FRAME_LIMIT_MAX = 1000;

// Main thread. At most fps passes a second from now on (FRAME_LIMIT_MIN ... FRAME_LIMIT_MAX),
// or 0 for no limit, the default.
void frame_limit_set(int fps);

// Main thread, once a pass, after its frame is shown (sys_present): rests until the next
// pass is due. The passes are due at whole periods from the first one, so the rate does
// not drift, and a pass that ran late rests that much less; but after a wait of more than
// a whole period (a menu's rest, a slow switch to full screen) the count starts afresh
// instead of running several passes back to back. Returns at once with no limit.
void frame_limit_wait();
