// clock.cpp: the game's timers on Allegro's timer thread, and their pause.
//
// Allegro calls a trampoline of ours, one for each slot (a timer keeps its slot for the
// whole run), and the trampoline calls the game's callback. The slot keeps the timer's
// next due time on the monotonic clock, moved on by a period at every call and by the
// difference when the timer is re-timed, as Allegro moves its own counter. A pause takes
// the timers out of Allegro's table and notes what was left of each period; the resume
// installs each with what was left, and its first call sets its own period again. So the
// timers go on after a pause as if it had not been, each within a call's lateness.
//
// Allegro's timer thread holds its timer mutex while it calls the callbacks, and
// remove_int and install_int_ex take it too: after the pause's first remove_int no
// callback is running, and none that starts later calls the game while the pause lasts.
#include "clock.h"

#include "rules.h"

#include <allegro.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <utility>

namespace
{

constexpr int SLOTS = 16; // Allegro's MAX_TIMERS

int64_t now_ns()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}
int64_t units_to_ns(int64_t units)
{
    return units * 1000000000 / TIMER_HZ;
}

// RUNNING: the callbacks are called. PAUSING, PAUSED: a call is not made, and stays due.
// RESUMING: the timers are being put back; a call that comes meanwhile asks to come again
// at once, when the resume is over.
enum phase_t { RUNNING, PAUSING, PAUSED, RESUMING };
std::atomic<int> phase{RUNNING};

struct slot {
    std::atomic<timer_proc> proc{nullptr}; // the game's callback; null: a free slot
    std::atomic<bool> installed{false};    // as the game has it (Allegro's, but in a pause)
    std::atomic<long> period{0};           // timer units
    std::atomic<int64_t> due_ns{0};        // the next call, on the monotonic clock
    std::atomic<bool> resumed{false};      // Allegro holds what was left from a pause
    long left = 0;                         // main thread: what was left of it, in a pause
};
slot slots[SLOTS];

template <int I> void trampoline();
using trampoline_fn = void (*)();
template <int... I> constexpr auto make_trampolines(std::integer_sequence<int, I...>)
{
    return std::array<trampoline_fn, sizeof...(I)>{trampoline<I>...};
}
constexpr auto trampolines = make_trampolines(std::make_integer_sequence<int, SLOTS>{});

// Called by Allegro's timer thread at each period of the timer in slot I, one call after
// another with every other timer's.
template <int I> void trampoline()
{
    slot &s = slots[I];
    switch (phase.load(std::memory_order_acquire)) {
    case RUNNING:
        break;
    case RESUMING:
        install_int_ex(trampolines[I], 1);
        return;
    default:
        return;
    }
    if (s.resumed.exchange(false, std::memory_order_relaxed))
        install_int_ex(trampolines[I], s.period.load(std::memory_order_relaxed));
    s.due_ns.fetch_add(units_to_ns(s.period.load(std::memory_order_relaxed)),
                       std::memory_order_relaxed);
    s.proc.load(std::memory_order_relaxed)();
}

// The slot of proc, given one on its first install; null when all are taken.
slot *slot_of(timer_proc proc)
{
    for (slot &s : slots) {
        timer_proc p = s.proc.load(std::memory_order_acquire);
        if (p == proc) return &s;
        if (p == nullptr && s.proc.compare_exchange_strong(p, proc)) return &s;
        if (p == proc) return &s; // another thread gave it this very slot
    }
    return nullptr;
}
int index_of(const slot &s)
{
    return int(&s - slots);
}

} // namespace

void clock_install(timer_proc proc, long period)
{
    slot *s = slot_of(proc);
    if (!s) return; // as Allegro, with all its timers taken
    const long old = s->period.exchange(period, std::memory_order_relaxed);
    if (s->installed.exchange(true, std::memory_order_relaxed))
        s->due_ns.fetch_add(units_to_ns(period) - units_to_ns(old), std::memory_order_relaxed);
    else
        s->due_ns.store(now_ns() + units_to_ns(period), std::memory_order_relaxed);
    // In a pause only the slot changes (a callback that was running as it began); the
    // resume installs what the slot holds.
    if (phase.load(std::memory_order_acquire) == RUNNING)
        install_int_ex(trampolines[index_of(*s)], period);
}

void clock_remove(timer_proc proc)
{
    slot *s = slot_of(proc);
    if (!s) return;
    s->installed.store(false, std::memory_order_relaxed);
    remove_int(trampolines[index_of(*s)]);
}

void clock_pause()
{
    if (phase.load() != RUNNING) return;
    phase.store(PAUSING, std::memory_order_release);
    for (slot &s : slots)
        if (s.proc.load() != nullptr) remove_int(trampolines[index_of(s)]);
    const int64_t now = now_ns();
    for (slot &s : slots) {
        if (!s.installed.load(std::memory_order_relaxed)) continue;
        const int64_t ns = s.due_ns.load(std::memory_order_relaxed) - now;
        s.left = ns > 0 ? long(ns * TIMER_HZ / 1000000000) : 0;
        if (s.left < 1) s.left = 1; // overdue: called at once on resume
    }
    phase.store(PAUSED, std::memory_order_release);
}

void clock_resume()
{
    if (phase.load() != PAUSED) return;
    phase.store(RESUMING, std::memory_order_release);
    const int64_t now = now_ns();
    for (slot &s : slots) {
        if (!s.installed.load(std::memory_order_relaxed)) continue;
        s.due_ns.store(now + units_to_ns(s.left), std::memory_order_relaxed);
        s.resumed.store(true, std::memory_order_relaxed);
        install_int_ex(trampolines[index_of(s)], s.left);
    }
    phase.store(RUNNING, std::memory_order_release);
}
