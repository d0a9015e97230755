// enemies.cpp: the enemy pool, its activation and walking.
//
// A match has a fixed pool of zep_ile enemies laid out at random by the match reset.
// Enemies 1 ... ktory are in play; the activation tick brings in the next one, the walk
// tick moves every live one a pixel and then runs both collision passes.
#include "platform.h"
#include "game.h"
#include "crowd_index.h"

// Pool layout: a step of the match reset, on the main thread while neither enemy tick is
// installed. The random draws come in a fixed order: entry of every enemy, then the
// walking direction of every enemy.
void zep_layout()
{
    for (s32 i = 1; i <= zep_ile; i++) zep_zyje[i] = 0;

    for (s32 i = 1; i <= zep_ile; i++) {
        if (ran(0, 3) != 0) {
            // drops from the sky, from wholly above the top edge
            zep_y[i] = ran(-100, -32);
            zep_x[i] = ran(0, 608);
        } else {
            // walks in along the ground from beyond a side edge
            zep_y[i] = GROUND_Y;
            if (ran(0, 1) != 0)
                zep_x[i] = ran(-1032, -32);
            else
                zep_x[i] = ran(640, 1640);
        }
    }

    for (s32 i = 1; i <= zep_ile; i++) zep_lewo[i] = flag(ran(0, 1) != 0 ? 1 : 0);

    // The first enemy of every match stands near the left edge and walks right.
    zep_lewo[1] = 0;
    zep_zyje[1] = 1;
    zep_x[1] = 50;
    zep_y[1] = GROUND_Y;
    zep_index_reset();
}

// Enemy activation tick. Called by the timer thread 1 to 141 times a second during play
// (the play loop re-times it), and once directly by the main thread at play start. Once
// the whole pool is in play, further calls do nothing.
void zep_dodaj()
{
    if (ktory >= zep_ile) return;
    ++ktory;
    zep_zyje[ktory] = 1;
}

// Spawn re-timing, a step of every frame on the main thread: while czas is 5k the
// activation tick runs k times a second. Re-installing with the period it already has
// changes nothing, so doing this on every frame keeps the pace.
void spawn_retime()
{
    s32 c = czas;
    if (c % 5 == 0) sys_install_int(zep_dodaj, TIMER_HZ / (c / 5));
}

// Enemy walk tick. Called by the timer thread 100 times a second during play: falling
// enemies drop a pixel, enemies on the ground walk a pixel and turn just past an edge.
void go_zepka()
{
    ++klatka_g;
    if (klatka_g > 10) klatka_g = 0;

    const s32 n = ktory;
    const bool indexed = zep_index_sync(n);
    for (s32 i = 1; i <= n; i++) {
        if (zep_zyje[i] == 0) continue;
        const s32 y = zep_y[i];
        if (y == GROUND_Y) {
            // Walking directions are random, so the step is computed rather than branched
            // on; turning, just past an edge, is rare.
            const flag l = zep_lewo[i];
            const s32 x = zep_x[i] + s32(l == 0) - s32(l == 1);
            zep_x[i] = x;
            if (x > 608 || x < 0) [[unlikely]]
                zep_lewo[i] = flag(x > 608 ? 1 : 0);
        } else {
            zep_y[i] = y + 1;
        }
    }
    if (indexed) zep_index_after_walk();

    kolizje_tavek();
    kolizje_fenlo();
}
