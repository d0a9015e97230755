// sound.h: starting and stopping the sound system (game executable only).
#pragma once

// Installs sound with the fallback chain: digital effects with the software MIDI synth,
// then digital effects without music, then silence. Never fails; returns true when a
// sound system (possibly silent) is installed.
bool sound_start();
void sound_stop();
