// vclock.h: the virtual clock behind the seam of platform.h, for hoplark-sim, the tests and
// the benchmarks. Deterministic, single-threaded, with the semantics of Allegro 4.4's
// timer: periods in units of 1193181 per second; at most 16 callbacks installed at once;
// installing an installed callback changes only its period, retroactively; a new install
// is first called one full period later; a callback may remove itself and install,
// re-time or remove others; callbacks never overlap; an overdue callback is called again
// at once until it has caught up.
#pragma once

#include "../src/game/platform.h"
#include "../src/game/rules.h"

#include <cstdint>
#include <functional>
#include <string>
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

// Forgets every callback, key, sample, tune and hook; time goes back to 0; burst mode off.
void reset();

// Virtual time in timer units since reset(). Inside a callback: the time of that call.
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
int pause_calls(); // sys_pause() calls since reset()
// What sys_focused() answers (true after reset()).
void set_focused(bool on);
void set_burst(bool on);
bool burst();

// Introspection for tests.
bool installed(timer_proc proc);
long period(timer_proc proc);    // 0 when not installed
int64_t due(timer_proc proc);    // time of the next call; -1 when not installed
uint64_t calls(timer_proc proc); // calls since reset()
int installed_count();
int max_installed();    // the most callbacks installed at once since reset()
int install_failures(); // new installs refused since reset(): all 16 slots taken
// Called just before every callback call (empty to stop).
void set_call_hook(std::function<void(timer_proc)> hook);

// What a callback asks of the clock: installs, removals and samples, in order.
struct effect {
    enum kind_t { INSTALL, REMOVE, SAMPLE } kind;
    timer_proc proc; // null for a sample
    int64_t arg;     // the period of an install, the sample of a sample
    bool operator==(const effect &) const = default;
};
// While a log is set every such call is also appended to it; with apply false the calls
// are only logged (the timer table and the samples played stay as they are), so code can
// be run to see what it would ask. Null to stop.
void set_effect_log(std::vector<effect> *log, bool apply);
// Called just after every callback call returns (empty to stop).
void set_after_call_hook(std::function<void(timer_proc)> hook);

// Keyboard state seen through sys_key().
void set_key(int k, bool down);
void release_keys();

// Every sys_play_sample() since reset(), in order, with the time it was played.
struct sample_play {
    int64_t t;
    int sample;
};
const std::vector<sample_play> &samples();
int sample_count(int sample);

// Music calls seen through sys_play_midi()/sys_stop_midi(): the tune playing (-1: none;
// a tune started without looping counts as playing until the next music call).
int tune_playing();
struct midi_call {
    int64_t t;
    int tune; // -1: stop_midi
    bool loop;
};
const std::vector<midi_call> &midi_calls();

// Display and sound switches of the options screen: the last mode asked for (both
// always succeed on the virtual machine) and how many calls were made.
bool fullscreen();
bool sound_on();
int fullscreen_calls();
int sound_calls();

// Called by sys_collision_pass_done() at the end of every collision pass with its player;
// may be null. Kept by reset(), so that a check set before a match watches all of it.
void set_pass_hook(void (*hook)(int player));

// Called by sys_present() and sys_show() with the picture; may be empty.
void set_present_hook(void (*hook)());
uint64_t presents(); // sys_present() and sys_show() calls since reset()

} // namespace vclock
