// sound_mix.h: the game's mix, which every way of playing it keeps: the desktop's sound
// (sound.cpp), the tunes rendered for the browser (assets/tools/render_tune.cpp) and the
// browser's samples.
//
// The mix's headroom: Allegro plays a centred voice at half its level on each side and the
// effects are made at -1 dBFS, so three effects at once went past full scale, and the
// synthesiser's tune at full volume added as much again. With the effects at 160 of 255 and
// the tune at half MIDI volume on top of that, busy two-player matches measured -2.4 to
// -5.4 dBFS at their loudest, and an effect's level stays some 13 dB over the tune's.
#pragma once

constexpr int SOUND_EFFECTS_VOLUME = 160; // set_volume's digital volume, of 255
constexpr int SOUND_MUSIC_VOLUME = 128;   // set_volume's MIDI volume, of 255

// An effect started again within this time of its last start is not started: the same
// sample twice in step adds up to twice its level (two players jumping in the same tick,
// several stomps in one collision pass, or a dead second player, whose "die" restarts every
// 5 ms until the match ends), and sounds no different from once.
constexpr int SOUND_RESTART_GAP_MS = 40;
