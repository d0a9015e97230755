// sound.h: starting and stopping the sound system (game executable only).
#pragma once

// Installs sound with the fallback chain: digital effects with the software MIDI synth,
// then digital effects without music, then silence. Never fails; returns true when a
// sound system (possibly silent) is installed.
bool sound_start();
void sound_stop();

// Plays archive sample k (an effect) at full volume, centre, normal pitch, no loop, unless
// the same effect started a moment ago. Called on the timer thread by the game's ticks and
// on the main thread at the start of a match.
void sound_play(int k);
