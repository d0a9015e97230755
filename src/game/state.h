// state.h: the whole game state of Hoplark, the numbers of its rules and the archive's
// objects, and state.cpp's helpers (random numbers, the match reset, the popup bitmaps).
//
// The state is a fixed set of globals with static storage, each a relaxed<T> (relaxed.h).
// The names are built on the game's own short roots (zep: enemy, tav and fen: the two
// characters, czas: time, punkty: coins, ...), and a few of them mislead (player_1,
// punkty, skocz_y, gora, xyz): docs/glossary.md explains every one.
#pragma once

#include "relaxed.h"

#include <allegro.h>

#include <cstdint>

// ---- constants -------------------------------------------------------------------------

// The numbers of the game's rules (the screen, the ground, the jump, the bounces, the
// trampolines, the enemies' walk, the scores, the tick rates), and the types s32, s16, flag.
#include "rules.h"

// Archive object numbers (the order of the archive is binding): OBJ_DIE ... OBJ_COUNT,
// made by the build from assets/objects.txt.
#include "objects.h"

// ---- the game state --------------------------------------------------------------------

// Every variable, with its type, load and reset values and meaning, is a row of state.def.
#define STATE(type, name, load, reset, trace, result) extern relaxed<type> name;
#define STATE_POOL(type, name) extern relaxed<type> name[zep_ile + 1];
#define STATE_ARRAY(type, name, size) extern relaxed<type> name[size];
#include "state.def"

// ---- bitmaps and the archive (main thread only) -----------------------------------------

extern DATAFILE *data;
extern BITMAP *buffer, *tlo;
extern BITMAP *punktacja_mjk, *punktacja_mk, *punktacja_jk;

// Archive objects by number.
inline BITMAP *bmp(int k)
{
    return static_cast<BITMAP *>(data[k].dat);
}
inline FONT *fnt(int k)
{
    return static_cast<FONT *>(data[k].dat);
}

// ---- state.cpp ----------------------------------------------------------------------------

// An integer from a to b inclusive; safe to call from both threads.
s32 ran(s32 a, s32 b);
void ran_seed(uint32_t seed);
// The match reset: every variable with a reset value gets it.
void match_reset();
// Per-match popup bitmaps: created (the previous match's released) and cleared to the mask.
bool popups_create();
void popups_destroy();
int mask_color();
