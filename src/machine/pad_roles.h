// pad_roles.h: what a gamepad's controls do, whatever reads the pads: the desktop's SDL pads
// (gamepad.cpp) and the browser's Gamepad API (src/web/web_gamepad.cpp). Each reader maps
// its pad's buttons and stick onto these roles; the roles hold the game's keys, for player
// 1's pad, player 2's, or any pad in the menus.
#pragma once

#include <allegro.h>

namespace pad_roles
{

// What a pad's control does, whatever the pad.
enum role : unsigned {
    WALK_LEFT = 1 << 0,
    WALK_RIGHT = 1 << 1,
    MENU_UP = 1 << 2,
    MENU_DOWN = 1 << 3,
    FACE = 1 << 4,  // jumps in play, Enter in the menus
    END = 1 << 5,   // Escape: ends a match, backs out of a menu screen
    PAUSE = 1 << 6, // Pause: pauses a match and lets it go on
};

// A stick counts as pushed beyond a quarter of its travel from the centre.
constexpr double DEAD_ZONE = 0.25;

// The keys a role holds: in play for the pad of player 1 and of player 2, and in the menus
// for any pad (a face button there only once armed: every face button let go since the
// menus began, so that a button held over from play is no Enter).
struct role_keys {
    unsigned role;
    int player1, player2, menus; // Allegro KEY_* numbers, 0 for none
};
constexpr role_keys KEYS_OF[] = {
    {WALK_LEFT, KEY_LEFT, KEY_A, 0},  {WALK_RIGHT, KEY_RIGHT, KEY_D, 0},
    {MENU_UP, 0, 0, KEY_UP},          {MENU_DOWN, 0, 0, KEY_DOWN},
    {FACE, KEY_UP, KEY_W, KEY_ENTER}, {END, KEY_ESC, KEY_ESC, KEY_ESC},
    {PAUSE, KEY_PAUSE, KEY_PAUSE, 0},
};

// The key that k's role holds for the pad in place (0: player 1's, 1: player 2's), in the
// menus or in play; 0 for none.
constexpr int key_of(const role_keys &k, int place, bool menus, bool armed)
{
    if (menus) return k.role == FACE && !armed ? 0 : k.menus;
    return place == 0 ? k.player1 : k.player2;
}

} // namespace pad_roles
