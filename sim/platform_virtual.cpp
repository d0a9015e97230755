// platform_virtual.cpp: the seam of platform.h bound to a virtual clock. One thread does
// everything: a callback runs when the main thread advances the clock past its due time,
// so a run is the same every time and costs no waiting.
//
// The timer table mirrors Allegro's: 16 slots, each a callback with its period; where
// Allegro keeps a counter of time left, a slot keeps the absolute time of its next call
// (counter = due - now), which makes the retroactive re-timing due += new - old.
#include "vclock.h"

#include "game.h"

#include <algorithm>
#include <cmath>

namespace
{

struct slot {
    timer_proc proc = nullptr;
    long period = 0;
    int64_t due = 0;
};

struct machine {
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
    bool keys[KEY_MAX + 1] = {};
    std::vector<vclock::sample_play> samples;
    std::vector<vclock::midi_call> midi;
    int tune = -1;
    bool fullscreen = false;
    bool sound = true;
    int fullscreen_calls = 0;
    int sound_calls = 0;
    bool paused = false; // the play loop's pause: the clock stands still
    int pause_calls = 0;
    bool focused = true;
    void (*present_hook)() = nullptr;
    uint64_t presents = 0;
};

machine m;
// The collision passes' watch, outside the machine so that reset() keeps it.
void (*pass_hook)(int player) = nullptr;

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

// ---- the seam ------------------------------------------------------------------------

// Logs a call for the effect log; false when it must not be applied.
static bool logged(vclock::effect::kind_t kind, timer_proc proc, int64_t arg)
{
    if (m.effects) m.effects->push_back({kind, proc, arg});
    return m.apply;
}

void sys_install_int(timer_proc proc, long period)
{
    if (!logged(vclock::effect::INSTALL, proc, period)) return;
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
    if (!logged(vclock::effect::REMOVE, proc, 0)) return;
    if (slot *s = find(proc)) {
        *s = slot{};
        m.count--;
    }
}

int sys_key(int k)
{
    return k >= 0 && k <= KEY_MAX && m.keys[k] ? 1 : 0;
}

void sys_play_sample(int k)
{
    if (!logged(vclock::effect::SAMPLE, nullptr, k)) return;
    m.samples.push_back({m.now, k});
}

void sys_play_midi(int k, bool loop)
{
    m.tune = k;
    m.midi.push_back({m.now, k, loop});
}

void sys_stop_midi()
{
    m.tune = -1;
    m.midi.push_back({m.now, -1, false});
}

void sys_rest(int ms)
{
    vclock::advance(vclock::ms(ms));
}

void sys_present()
{
    m.presents++;
    if (m.present_hook) m.present_hook();
}

// A picture shown before a rest counts as a present.
void sys_show()
{
    sys_present();
}

// The end of a collision pass, handed to the checks that watch them.
void sys_collision_pass_done(int player)
{
    if (pass_hook) pass_hook(player);
}

// A pause stands the clock still: advance_to() changes nothing until it ends.
void sys_pause(bool on)
{
    m.paused = on;
    m.pause_calls++;
}
bool sys_focused()
{
    return m.focused;
}

// The virtual machine has no window to close.
bool sys_close_requested()
{
    return false;
}

bool sys_set_fullscreen(bool on)
{
    m.fullscreen = on;
    m.fullscreen_calls++;
    return true;
}

bool sys_set_sound(bool on)
{
    m.sound = on;
    m.sound_calls++;
    return true;
}

// ---- the clock's own API ----------------------------------------------------------------

namespace vclock
{

int64_t secs(double s)
{
    return int64_t(std::floor((long double)s * HZ));
}

void reset()
{
    m = machine{};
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
void set_focused(bool on)
{
    m.focused = on;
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

void set_key(int k, bool down)
{
    if (k >= 0 && k <= KEY_MAX) m.keys[k] = down;
}

void release_keys()
{
    std::fill(std::begin(m.keys), std::end(m.keys), false);
}

const std::vector<sample_play> &samples()
{
    return m.samples;
}

int sample_count(int sample)
{
    return int(std::count_if(m.samples.begin(), m.samples.end(),
                             [sample](const sample_play &p) { return p.sample == sample; }));
}

int tune_playing()
{
    return m.tune;
}
const std::vector<midi_call> &midi_calls()
{
    return m.midi;
}

bool fullscreen()
{
    return m.fullscreen;
}
bool sound_on()
{
    return m.sound;
}
int fullscreen_calls()
{
    return m.fullscreen_calls;
}
int sound_calls()
{
    return m.sound_calls;
}

void set_pass_hook(void (*hook)(int player))
{
    pass_hook = hook;
}

void set_present_hook(void (*hook)())
{
    m.present_hook = hook;
}
uint64_t presents()
{
    return m.presents;
}

} // namespace vclock
