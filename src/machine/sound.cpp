// sound.cpp: the sound system of the game executable, with its fallback chain.
//
// Music is played by Allegro's software synthesiser from the patch set that the build
// makes (patches.dat), found beside the executable or in the installed data folder.
// Allegro's automatic MIDI choice is never used: on Debian it picks a raw-MIDI driver
// that goes silent. Effects go through ALSA with small buffers for low latency.
#include "sound.h"
#include "sound_mix.h"
#include "game.h"

#include "os.h"

#include <allegro.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>

static constexpr auto restart_gap = std::chrono::milliseconds(SOUND_RESTART_GAP_MS);

static std::string patch_set_path()
{
    char exe[1024];
    get_executable_name(exe, sizeof exe);
    // Allegro's get_filename knows the system's separators (Windows has two).
    const char *name = get_filename(exe);
    std::string dir = name == exe ? std::string(".") : std::string(exe, size_t(name - exe - 1));
    for (const char *rel : {"/patches.dat", "/../share/games/hoplark/patches.dat"}) {
        std::string p = dir + rel;
        if (access(p.c_str(), R_OK) == 0) return p;
    }
    return std::string();
}

bool sound_start()
{
    static std::string config; // Allegro keeps reading the override text later
    config = "[sound]\n";
    os_sound_settings(config);
    std::string patches = patch_set_path();
    if (!patches.empty()) config += "patches = " + patches + "\n";
    override_config_data(config.data(), int(config.size()));

    const bool ok = install_sound(DIGI_AUTODETECT, MIDI_DIGMID, nullptr) == 0 ||
                    install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr) == 0 ||
                    install_sound(DIGI_NONE, MIDI_NONE, nullptr) == 0;
    if (ok) set_volume(SOUND_EFFECTS_VOLUME, SOUND_MUSIC_VOLUME);
    // One line for the player when something is missing; Allegro itself prints nothing.
    if (!ok || digi_card == DIGI_NONE)
        fprintf(stderr, "hoplark: no sound device could be opened; playing without sound\n");
    else if (midi_card == MIDI_NONE)
        fprintf(stderr, "hoplark: %s; playing sound effects without music\n",
                patches.empty() ? "the music's instruments (patches.dat) were not found"
                                : "the music could not be started");
    return ok;
}

void sound_play(int k)
{
    using clock = std::chrono::steady_clock;
    static std::atomic<clock::rep> last_start[OBJ_SAMPLES];
    if (k < 0 || k >= OBJ_SAMPLES) return; // not a sample
    const clock::rep now = clock::now().time_since_epoch().count();
    clock::rep last = last_start[k].load(std::memory_order_relaxed);
    const clock::rep gap = std::chrono::duration_cast<clock::duration>(restart_gap).count();
    if (last != 0 && now - last < gap) return;
    // Two threads starting the same effect at once: only the one that records its start
    // plays it.
    if (!last_start[k].compare_exchange_strong(last, now, std::memory_order_relaxed)) return;
    play_sample(static_cast<SAMPLE *>(data[k].dat), 255, 128, 1000, 0);
}

void sound_stop()
{
    remove_sound();
}
