// tune_synth.h: Allegro's own MIDI synthesiser (DIGMID with the build's patches.dat) played
// off-line, on a clock of ours, into memory: what the game's tunes sound like on the
// desktop, mixed as fast as the processor goes and the same on every run.
#pragma once

#include <allegro.h>

#include <cstdint>
#include <string>
#include <vector>

// The desktop's mix: Allegro's ALSA driver mixes 16-bit stereo at 44100 Hz.
inline constexpr int TUNE_RATE = 44100;
inline constexpr int TUNE_CHANNELS = 2;

// One play of a tune, from play_midi on, until the last note has rung out.
struct tune_play {
    std::vector<int16_t> samples; // interleaved left, right
    long start = -1;              // the frame where the tune's first tick sounds
    long end = -1;                // the frame where the player reached the tune's end
};

// Starts Allegro without a system driver, with our timer and digital drivers, DIGMID and
// the patch set, at the game's volumes (set_volume's two arguments). False (and a message
// on stderr) when something fails.
bool synth_start(const std::string &patches, int digi_volume, int music_volume);

// Plays the tune once, as play_midi(tune, FALSE) does.
tune_play synth_play(MIDI *tune);

void synth_stop();
