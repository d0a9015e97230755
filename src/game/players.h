// players.h: the players[] table, one row per character, through which the control tick,
// the jump ticks, the collision passes and the frame run the same rules for either player.
#pragma once

#include "entry_points.h"

// ---- the players, one row each --------------------------------------------------------------

// A player's character: references to its globals, its keys, its pictures and its two
// callbacks. The control tick, the jump ticks, the collision passes and the frame run the
// same rules for either player through its row.
struct player {
    int number;              // 1 or 2
    relaxed<s32> &x, &y;     // tav_x, tav_y / fen_x, fen_y
    relaxed<flag> &alive;    // tav_zyje / fen_zyje
    relaxed<s32> &phase;     // jump phase: skocz_y / skocz_y_fen
    relaxed<flag> &airborne; // gora / gora_fen
    relaxed<flag> &left;     // facing left: lewo / lewo_fen
    relaxed<flag> &frame;    // second walk frame shown: klatka / klatka_fen
    relaxed<s16> &count;     // walk frame counter: licz / licz_fen
    int key_right, key_left, key_jump;
    int stand, walk, jump; // archive objects of its pictures
    void (*jump_tick)();   // tav_jump / fen_jump
    void (*pass)();        // its collision pass: kolizje_tavek / kolizje_fenlo
    bool records;          // its pass keeps the match's kill records (player 1's only)
};

inline constexpr player players[2] = {
    {1, tav_x, tav_y, tav_zyje, skocz_y, gora, lewo, klatka, licz, KEY_RIGHT, KEY_LEFT, KEY_UP,
     OBJ_TAVEK, OBJ_TAVEK_G, OBJ_TAVEK_J, tav_jump, kolizje_tavek, true},
    {2, fen_x, fen_y, fen_zyje, skocz_y_fen, gora_fen, lewo_fen, klatka_fen, licz_fen, KEY_D, KEY_A,
     KEY_W, OBJ_FENLO, OBJ_FENLO_G, OBJ_FENLO_J, fen_jump, kolizje_fenlo, false},
};

// Whether p takes part in the match: player 2 only in two-player matches.
inline bool plays(const player &p)
{
    return p.number == 1 || player_1 == 0;
}
