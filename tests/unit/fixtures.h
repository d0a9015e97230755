// fixtures.h: the small fixtures that several unit tests share.
#pragma once

#include "game.h"
#include "vmachine.h"

// A fresh match for one or two players on a reset clock, with no enemy in play and no kill
// chain running, as right after a landing.
inline void fresh_match(int player_count)
{
    vclock::reset();
    match_reset();
    player_1 = player_count == 1 ? 1 : 0;
    ktory = 0;
    multikill = 0;
    multijumpkill = 0;
}

// The same with both characters standing on the ground, apart: player 1 at x = 100,
// player 2 at x = 400.
inline void fresh_apart(int player_count)
{
    fresh_match(player_count);
    tav_x = 100;
    tav_y = GROUND_Y;
    fen_x = 400;
    fen_y = GROUND_Y;
}

// A pixel of a bitmap by its colour components.
struct rgb {
    int r, g, b;
};
inline rgb px(BITMAP *b, int x, int y)
{
    int c = getpixel(b, x, y);
    return {getr(c), getg(c), getb(c)};
}
inline bool same(rgb a, rgb b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}
