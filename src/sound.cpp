// sound.cpp: the sound system of the game executable, with its fallback chain.
//
// Music is played by Allegro's software synthesiser from the patch set that the build
// makes (patches.dat), found beside the executable or in the installed data folder.
// Allegro's automatic MIDI choice is never used: on Debian it picks a raw-MIDI driver
// that goes silent. Effects go through ALSA with small buffers for low latency.
#include "sound.h"

#include <allegro.h>

#include <string>
#include <unistd.h>

static std::string patch_set_path()
{
    char exe[1024];
    get_executable_name(exe, sizeof exe);
    std::string dir(exe);
    std::string::size_type slash = dir.rfind('/');
    dir = slash == std::string::npos ? std::string(".") : dir.substr(0, slash);
    for (const char *rel : {"/patches.dat", "/../share/games/hoplark/patches.dat"}) {
        std::string p = dir + rel;
        if (access(p.c_str(), R_OK) == 0) return p;
    }
    return std::string();
}

bool sound_start()
{
    static std::string config; // Allegro keeps reading the override text later
    config = "[sound]\nalsa_fragsize = 512\nalsa_numfrags = 3\n";
    std::string patches = patch_set_path();
    if (!patches.empty()) config += "patches = " + patches + "\n";
    override_config_data(config.data(), int(config.size()));

    if (install_sound(DIGI_AUTODETECT, MIDI_DIGMID, nullptr) == 0) return true;
    if (install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr) == 0) return true;
    return install_sound(DIGI_NONE, MIDI_NONE, nullptr) == 0;
}

void sound_stop()
{
    remove_sound();
}
