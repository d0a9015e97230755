// platform_virtual.cpp: the rest of the seam of platform.h around the virtual clock, for
// the simulator, the tests and the benchmarks: keys set by the caller, samples and tunes
// recorded with their times, rests that move the clock, and the display's calls counted.
// One thread does everything.
#include "vmachine.h"

#include "game.h"

#include <algorithm>

namespace
{

struct machine {
    bool keys[KEY_MAX + 1] = {};
    std::vector<vclock::sample_play> samples;
    std::vector<vclock::midi_call> midi;
    int tune = -1;
    bool fullscreen = false;
    bool sound = true;
    int fullscreen_calls = 0;
    int sound_calls = 0;
    bool focused = true;
    void (*present_hook)() = nullptr;
    uint64_t presents = 0;
};

machine m;
// The collision passes' watch, outside the machine so that reset() keeps it.
void (*pass_hook)(int player) = nullptr;

} // namespace

// ---- the seam ------------------------------------------------------------------------

int sys_key(int k)
{
    return k >= 0 && k <= KEY_MAX && m.keys[k] ? 1 : 0;
}

void sys_play_sample(int k)
{
    if (!vclock::log_effect(vclock::effect::SAMPLE, nullptr, k)) return;
    m.samples.push_back({vclock::now(), k});
}

void sys_play_midi(int k, bool loop)
{
    m.tune = k;
    m.midi.push_back({vclock::now(), k, loop});
}

void sys_stop_midi()
{
    m.tune = -1;
    m.midi.push_back({vclock::now(), -1, false});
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

// ---- the machine's own API ----------------------------------------------------------

namespace vclock
{

void reset()
{
    clock_reset();
    m = machine{};
}

void set_focused(bool on)
{
    m.focused = on;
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
