// vclock.h: the virtual clock, the timer half of the seam of platform.h on a clock that
// code moves instead of a timer thread: the simulator and the tests move it as fast as
// they like, the browser by real time at each animation frame. Deterministic and
// single-threaded, with the semantics of Allegro 4.4's timer: periods in units of 1193181
// per second; at most 16 callbacks installed at once; installing an installed callback
// changes only its period, retroactively; a new install is first called one full period
// later; a callback may remove itself and install, re-time or remove others; callbacks
// never overlap; an overdue callback is called again at once until it has caught up.
//
// It binds sys_install_int, sys_remove_int and sys_pause; the rest of the seam is the
// binding's own (sim/vmachine.h, src/web/).
#pragma once

#include "platform.h"
#include "rules.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace vclock
{

constexpr int64_t HZ = TIMER_HZ;      // timer units per second
constexpr int MAX_SLOTS = 16;         // Allegro's MAX_TIMERS
constexpr int64_t BURST_WAKE = 11932; // about 10 ms between wake-ups in burst mode

// Timer units of n milliseconds, and of s seconds, rounded down: a time given in decimal
// seconds falls on the same unit as a frame due at that time.
constexpr int64_t ms(int64_t n)
{
    return n * HZ / 1000;
}
int64_t secs(double s);

// Forgets every callback and hook; time goes back to 0; burst mode off; no pause.
void clock_reset();

// Virtual time in timer units since the reset. Inside a callback: the time of that call.
int64_t now();

// Runs every callback call due at or before time t, then sets now() to t (a t in the past
// changes nothing). Default order: each call at its due time, earliest first, ties by
// slot. In burst mode the clock wakes at every multiple of BURST_WAKE and at t, and at
// each wake serves the slots one after another as Allegro's timer thread does: a slot
// catches up fully (counter += period; call) before the next slot is looked at.
// While the play loop's pause holds (sys_pause) the clock stands still: neither changes
// anything.
void advance_to(int64_t t);
void advance(int64_t dt);
bool paused();
int pause_calls(); // sys_pause() calls since the reset
void set_burst(bool on);
bool burst();

// Introspection for tests.
bool installed(timer_proc proc);
long period(timer_proc proc);    // 0 when not installed
int64_t due(timer_proc proc);    // time of the next call; -1 when not installed
uint64_t calls(timer_proc proc); // calls since the reset
int installed_count();
int max_installed();    // the most callbacks installed at once since the reset
int install_failures(); // new installs refused since the reset: all 16 slots taken
// Called just before every callback call (empty to stop).
void set_call_hook(std::function<void(timer_proc)> hook);
// Called just after every callback call returns (empty to stop).
void set_after_call_hook(std::function<void(timer_proc)> hook);

// What a callback asks of the machine: installs, removals and samples, in order.
struct effect {
    enum kind_t { INSTALL, REMOVE, SAMPLE } kind;
    timer_proc proc; // null for a sample
    int64_t arg;     // the period of an install, the sample of a sample
    bool operator==(const effect &) const = default;
};
// While a log is set every such call is also appended to it; with apply false the calls
// are only logged (the timer table and the samples played stay as they are), so code can
// be run to see what it would ask. Null to stop; clock_reset() stops it.
void set_effect_log(std::vector<effect> *log, bool apply);
// For the binding's own effects (a sample): logs one; false when it must not be applied.
bool log_effect(effect::kind_t kind, timer_proc proc, int64_t arg);

} // namespace vclock
