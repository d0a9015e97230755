// frame_limit.cpp: the opt-in frame limit, on the monotonic clock.
#include "frame_limit.h"

#include <cerrno>
#include <cstdint>
#include <ctime>

static int64_t period_ns = 0; // 0: no limit
static int64_t due_ns = 0;    // when the next pass may begin; 0: no pass yet

static int64_t now_ns()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void frame_limit_set(int fps)
{
    period_ns = fps > 0 ? 1000000000 / fps : 0;
    due_ns = 0;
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
