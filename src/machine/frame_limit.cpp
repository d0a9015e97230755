// frame_limit.cpp: the frame limit, on the monotonic clock: the display's refresh rate, or
// the one --max-fps asked for.
#include "frame_limit.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

static bool chosen = false;     // set by frame_limit_set: the display is not followed
static int64_t display_mhz = 0; // the display's rate as last told; 0: unknown
// The limit in force (0: none) and its period; until the display tells its rate, the rate
// of a display that tells none.
static int64_t limit_mhz = FRAME_LIMIT_UNKNOWN_RATE * 1000;
static int64_t period_ns = 1000000000 / FRAME_LIMIT_UNKNOWN_RATE;
static int64_t due_ns = 0; // when the next pass may begin; 0: no pass yet

static int64_t now_ns()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The limit in force becomes mhz; the count of periods starts afresh if that changes it.
static void limit_to(int64_t mhz)
{
    if (mhz == limit_mhz) return;
    limit_mhz = mhz;
    period_ns = mhz > 0 ? int64_t(1000000000000) / mhz : 0;
    due_ns = 0;
}

// The display's rate (unknown: FRAME_LIMIT_UNKNOWN_RATE) within the limit's range.
static int64_t display_limit()
{
    const int64_t mhz = display_mhz > 0 ? display_mhz : FRAME_LIMIT_UNKNOWN_RATE * 1000;
    return std::clamp<int64_t>(mhz, FRAME_LIMIT_MIN * 1000, FRAME_LIMIT_MAX * 1000);
}

void frame_limit_set(int fps)
{
    chosen = true;
    limit_to(fps > 0 ? int64_t(fps) * 1000 : 0);
}

void frame_limit_default()
{
    chosen = false;
    limit_to(display_limit());
}

void frame_limit_display(int64_t millihertz)
{
    display_mhz = std::max<int64_t>(millihertz, 0);
    if (!chosen) limit_to(display_limit());
}

int64_t frame_limit_millihertz()
{
    return limit_mhz;
}

void frame_limit_wait()
{
    if (period_ns == 0) return;
    const int64_t now = now_ns();
    if (due_ns == 0 || now - due_ns > period_ns) due_ns = now;
    due_ns += period_ns;
    if (due_ns <= now) return;
    timespec until;
    until.tv_sec = time_t(due_ns / 1000000000);
    until.tv_nsec = long(due_ns % 1000000000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}
