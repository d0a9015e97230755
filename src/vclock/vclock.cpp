// vclock.cpp: the virtual clock's timer table. One thread does everything: a callback runs
// when its owner advances the clock past its due time, so a run is the same every time and
// costs no waiting.
//
// The timer table mirrors Allegro's: 16 slots, each a callback with its period; where
// Allegro keeps a counter of time left, a slot keeps the absolute time of its next call
// (counter = due - now), which makes the retroactive re-timing due += new - old.
#include "vclock.h"

#include <algorithm>
#include <cmath>

namespace
{

struct slot {
    timer_proc proc = nullptr;
    long period = 0;
    int64_t due = 0;
};

struct clock_state {
    slot slots[vclock::MAX_SLOTS];
    int64_t now = 0;
    bool burst = false;
    int count = 0;
    int max_count = 0;
    int failures = 0;
    // Call counts by callback; few distinct callbacks exist, so a short list will do.
    std::vector<std::pair<timer_proc, uint64_t>> calls;
    std::function<void(timer_proc)> call_hook, after_call_hook;
    std::vector<vclock::effect> *effects = nullptr;
    bool apply = true;
    bool paused = false; // the play loop's pause: the clock stands still
    int pause_calls = 0;
};

clock_state m;

slot *find(timer_proc proc)
{
    for (slot &s : m.slots)
        if (s.proc == proc) return &s;
    return nullptr;
}

void count_call(timer_proc proc)
{
    for (auto &c : m.calls)
        if (c.first == proc) {
            ++c.second;
            return;
        }
    m.calls.push_back({proc, 1});
}

// One call of the callback in s, whose due time has come: as Allegro does, the counter
// is wound on by one period before the call.
void call(slot &s)
{
    timer_proc proc = s.proc;
    s.due += s.period;
    count_call(proc);
    if (m.call_hook) m.call_hook(proc);
    proc();
    if (m.after_call_hook) m.after_call_hook(proc);
}

// Due-time order: the earliest call due at or before t, ties by slot.
void run_due(int64_t t)
{
    for (;;) {
        slot *next = nullptr;
        for (slot &s : m.slots)
            if (s.proc && s.due <= t && (!next || s.due < next->due)) next = &s;
        if (!next) return;
        // An overdue call (its period was shortened past its due time) happens at once.
        m.now = std::max(m.now, next->due);
        call(*next);
    }
}

// One wake-up of the timer thread at time t: slot after slot, each catching up fully.
// A slot emptied or given a new callback during its own calls ends its loop as in
// Allegro: the loop tests the slot, not the callback it started with.
void wake(int64_t t)
{
    m.now = t;
    for (slot &s : m.slots)
        while (s.proc && s.due <= t) call(s);
}

} // namespace

// ---- the seam's timers --------------------------------------------------------------------

void sys_install_int(timer_proc proc, long period)
{
    if (!vclock::log_effect(vclock::effect::INSTALL, proc, period)) return;
    if (!proc || period <= 0) return;
    if (slot *s = find(proc)) {
        // Re-timing an installed callback: counter -= old; counter += new.
        s->due += period - s->period;
        s->period = period;
        return;
    }
    for (slot &s : m.slots)
        if (!s.proc) {
            s.proc = proc;
            s.period = period;
            s.due = m.now + period;
            m.count++;
            m.max_count = std::max(m.max_count, m.count);
            return;
        }
    m.failures++;
}

void sys_remove_int(timer_proc proc)
{
    if (!vclock::log_effect(vclock::effect::REMOVE, proc, 0)) return;
    if (slot *s = find(proc)) {
        *s = slot{};
        m.count--;
    }
}

// A pause stands the clock still: advance_to() changes nothing until it ends.
void sys_pause(bool on)
{
    m.paused = on;
    m.pause_calls++;
}
// ---- the clock's own API ----------------------------------------------------------------

namespace vclock
{

int64_t secs(double s)
{
    return int64_t(std::floor((long double)s * HZ));
}

void clock_reset()
{
    m = clock_state{};
}

bool log_effect(effect::kind_t kind, timer_proc proc, int64_t arg)
{
    if (m.effects) m.effects->push_back({kind, proc, arg});
    return m.apply;
}

int64_t now()
{
    return m.now;
}

void advance_to(int64_t t)
{
    if (t < m.now || m.paused) return;
    if (!m.burst) {
        run_due(t);
    } else {
        for (int64_t w = (m.now / BURST_WAKE + 1) * BURST_WAKE; w < t; w += BURST_WAKE) wake(w);
        wake(t);
    }
    m.now = t;
}

void advance(int64_t dt)
{
    advance_to(m.now + dt);
}

bool paused()
{
    return m.paused;
}
int pause_calls()
{
    return m.pause_calls;
}
void set_burst(bool on)
{
    m.burst = on;
}
bool burst()
{
    return m.burst;
}

bool installed(timer_proc proc)
{
    return find(proc) != nullptr;
}

long period(timer_proc proc)
{
    const slot *s = find(proc);
    return s ? s->period : 0;
}

int64_t due(timer_proc proc)
{
    const slot *s = find(proc);
    return s ? s->due : -1;
}

uint64_t calls(timer_proc proc)
{
    for (auto &c : m.calls)
        if (c.first == proc) return c.second;
    return 0;
}

int installed_count()
{
    return m.count;
}
int max_installed()
{
    return m.max_count;
}
int install_failures()
{
    return m.failures;
}
void set_call_hook(std::function<void(timer_proc)> hook)
{
    m.call_hook = std::move(hook);
}

void set_after_call_hook(std::function<void(timer_proc)> hook)
{
    m.after_call_hook = std::move(hook);
}
void set_effect_log(std::vector<effect> *log, bool apply)
{
    m.effects = log;
    m.apply = log == nullptr || apply;
}

} // namespace vclock
