// tune_synth.cpp: DIGMID on a clock of ours.
//
// On the desktop Allegro's timer thread calls the MIDI player when its next event is due,
// and the ALSA driver's thread has Allegro's mixer fill each period of the sound card.
// Here one loop does both in turn on a virtual clock: it mixes the blocks that start before
// the player's next due time, then lets the time pass through _handle_timer_tick, the same
// entry Allegro's timer thread calls with the time that went by. So the player runs on
// Allegro's own timer queue, and DIGMID, the mixer and the volumes are the game's; only the
// clock and the card are ours. No thread, no waiting: it runs as fast as the mixing goes,
// and two runs mix the same samples.
//
// Without a system driver (SYSTEM_NONE) install_timer() cannot work: it asks the system
// driver for a mutex and a list of timer drivers, and SYSTEM_NONE has neither. Its hooks
// are filled in here: no-op mutexes (one thread), our timer driver, our digital driver and
// DIGMID.
#include "tune_synth.h"

#include <allegro/internal/aintern.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>

// Frames a mix: the mixer moves its volume ramps every 16 frames, so any multiple of 16
// mixes alike. The smallest starts each note within 16 frames (0.4 ms) of its due time.
// (On the desktop a note waits for the card's next period, 512 frames.)
static constexpr int BLOCK = 16;

// Half a second of silence after the tune's end: its last notes have rung out.
static constexpr long RING_OUT_SILENCE = TUNE_RATE / 2;
static constexpr long RING_OUT_LIMIT = 60L * TUNE_RATE;
static constexpr long PLAY_LIMIT = 30L * 60 * TUNE_RATE; // a tune that never ends

static constexpr int TIMER_RENDER = AL_ID('R', 'N', 'D', 'R');
static constexpr int DIGI_RENDER = AL_ID('R', 'N', 'D', 'R');

// The mutex hooks: Allegro's timer queue and mixer lock them around every change and every
// pass; called from this program's only thread, so there is nothing to exclude.
static int the_mutex;
static void *mutex_create()
{
    return &the_mutex;
}
static void mutex_nothing(void *) {}

// The timer driver's init and exit: called once each by install_timer and remove_timer.
// The driver keeps no callbacks of its own (its install_int and the rest are left out), so
// Allegro keeps them in its own queue, which synth_play's clock drives.
static int clock_init()
{
    return 0;
}
static void clock_exit() {}

// The digital driver's detect, init and exit, called by install_sound and remove_sound on
// this thread: the mixer at the desktop's format, one block a mix; mixing is synth_play's.
static int card_detect(int)
{
    return TRUE;
}
static int card_init(int input, int voices);
static void card_exit(int)
{
    _mixer_exit();
}
static int card_buffer_size()
{
    return BLOCK;
}

// The two drivers; what they leave out (null) Allegro does itself or does without.
static TIMER_DRIVER clock_driver;
static DIGI_DRIVER card_driver;

static void drivers_fill()
{
    TIMER_DRIVER &t = clock_driver;
    t.id = TIMER_RENDER;
    t.name = empty_string;
    t.desc = empty_string;
    t.ascii_name = "Render clock";
    t.init = clock_init;
    t.exit = clock_exit;

    // As Allegro's ALSA driver: the software mixer does every voice operation.
    DIGI_DRIVER &d = card_driver;
    d.id = DIGI_RENDER;
    d.name = empty_string;
    d.desc = empty_string;
    d.ascii_name = "Render card";
    d.max_voices = MIXER_MAX_SFX;
    d.def_voices = MIXER_DEF_SFX;
    d.detect = card_detect;
    d.init = card_init;
    d.exit = card_exit;
    d.buffer_size = card_buffer_size;
    d.init_voice = _mixer_init_voice;
    d.release_voice = _mixer_release_voice;
    d.start_voice = _mixer_start_voice;
    d.stop_voice = _mixer_stop_voice;
    d.loop_voice = _mixer_loop_voice;
    d.get_position = _mixer_get_position;
    d.set_position = _mixer_set_position;
    d.get_volume = _mixer_get_volume;
    d.set_volume = _mixer_set_volume;
    d.ramp_volume = _mixer_ramp_volume;
    d.stop_volume_ramp = _mixer_stop_volume_ramp;
    d.get_frequency = _mixer_get_frequency;
    d.set_frequency = _mixer_set_frequency;
    d.sweep_frequency = _mixer_sweep_frequency;
    d.stop_frequency_sweep = _mixer_stop_frequency_sweep;
    d.get_pan = _mixer_get_pan;
    d.set_pan = _mixer_set_pan;
    d.sweep_pan = _mixer_sweep_pan;
    d.stop_pan_sweep = _mixer_stop_pan_sweep;
    d.set_echo = _mixer_set_echo;
    d.set_tremolo = _mixer_set_tremolo;
    d.set_vibrato = _mixer_set_vibrato;
}

static int card_init(int input, int voices)
{
    if (input) return -1;
    card_driver.voices = voices;
    return _mixer_init(BLOCK * TUNE_CHANNELS, TUNE_RATE, TRUE, TRUE, &card_driver.voices);
}

static _DRIVER_INFO timer_list[] = {{TIMER_RENDER, &clock_driver, TRUE}, {0, nullptr, 0}};
static _DRIVER_INFO digi_list[] = {{DIGI_RENDER, &card_driver, TRUE}, {0, nullptr, 0}};
static _DRIVER_INFO midi_list[] = {{MIDI_DIGMID, &midi_digmid, TRUE}, {0, nullptr, 0}};

// The system driver's driver lists, asked for once by install_timer and install_sound.
static _DRIVER_INFO *timer_drivers()
{
    return timer_list;
}
static _DRIVER_INFO *digi_drivers()
{
    return digi_list;
}
static _DRIVER_INFO *midi_drivers()
{
    return midi_list;
}

bool synth_start(const std::string &patches, int digi_volume, int music_volume)
{
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        std::fprintf(stderr, "render_tune: Allegro did not start\n");
        return false;
    }
    drivers_fill();
    system_driver->create_mutex = mutex_create;
    system_driver->destroy_mutex = mutex_nothing;
    system_driver->lock_mutex = mutex_nothing;
    system_driver->unlock_mutex = mutex_nothing;
    system_driver->timer_drivers = timer_drivers;
    system_driver->digi_drivers = digi_drivers;
    system_driver->midi_drivers = midi_drivers;

    // Allegro's built-in settings, not those of an allegro.cfg lying around, so that every
    // machine renders alike; DIGMID takes only an absolute path to its patches.
    static std::string config; // Allegro keeps reading the override text later
    config = "[sound]\npatches = " + std::filesystem::absolute(patches).string() + "\n";
    set_config_data("", 0);
    override_config_data(config.data(), int(config.size()));

    if (install_timer() != 0) {
        std::fprintf(stderr, "render_tune: the clock did not start\n");
        return false;
    }
    if (install_sound(DIGI_RENDER, MIDI_DIGMID, nullptr) != 0) {
        std::fprintf(stderr, "render_tune: the synthesiser did not start: %s\n", allegro_error);
        return false;
    }
    set_volume(digi_volume, music_volume);
    return true;
}

static long frames(const tune_play &p)
{
    return long(p.samples.size() / TUNE_CHANNELS);
}

static void mix_block(tune_play &p)
{
    int16_t block[BLOCK * TUNE_CHANNELS];
    _mix_some_samples(reinterpret_cast<uintptr_t>(block), 0, TRUE);
    p.samples.insert(p.samples.end(), std::begin(block), std::end(block));
}

// The frame after the last one that is not silent, from frame `from` on; `from` if none is.
static long sound_end(const tune_play &p, long from)
{
    for (size_t i = p.samples.size(); i > size_t(from) * TUNE_CHANNELS; i--)
        if (p.samples[i - 1] != 0) return long((i - 1) / TUNE_CHANNELS) + 1;
    return from;
}

tune_play synth_play(MIDI *tune)
{
    tune_play p;
    if (play_midi(tune, FALSE) != 0) {
        std::fprintf(stderr, "render_tune: the tune's instruments did not load\n");
        return p;
    }
    // The clock, in Allegro's timer units since play_midi. A pass of no time tells when the
    // first callback is due.
    long long now = 0;
    long long due = _handle_timer_tick(0);
    while (frames(p) < PLAY_LIMIT) {
        // The blocks that start before the due time are heard before the player acts.
        while (frames(p) * (long long)TIMERS_PER_SECOND < due * TUNE_RATE) mix_block(p);
        const long next = _handle_timer_tick(int(due - now));
        now = due;
        due = now + next;
        if (p.start < 0 && midi_pos > 0) p.start = frames(p); // the first tick was played
        if (midi_pos < 0) {                                   // the player stopped: the end
            p.end = frames(p);
            break;
        }
    }
    if (p.end < 0) {
        std::fprintf(stderr, "render_tune: the tune did not end\n");
        p.samples.clear();
        return p;
    }
    // The notes let go at the end ring on as their envelopes release.
    long last_sound = p.end;
    while (frames(p) - last_sound < RING_OUT_SILENCE && frames(p) - p.end < RING_OUT_LIMIT) {
        const long block_start = frames(p);
        mix_block(p);
        if (sound_end(p, block_start) > block_start) last_sound = sound_end(p, block_start);
    }
    p.samples.resize(size_t(last_sound) * TUNE_CHANNELS);
    return p;
}

void synth_stop()
{
    remove_sound();
    allegro_exit();
}
