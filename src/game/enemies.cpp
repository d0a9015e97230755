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
            zep_y[i] = ran(SKY_Y_LO, SKY_Y_HI);
            zep_x[i] = ran(0, X_MAX);
        } else {
            // walks in along the ground from beyond a side edge
            zep_y[i] = GROUND_Y;
            if (ran(0, 1) != 0)
                zep_x[i] = ran(WALK_IN_LEFT_LO, WALK_IN_LEFT_HI);
            else
                zep_x[i] = ran(WALK_IN_RIGHT_LO, WALK_IN_RIGHT_HI);
        }
    }

    for (s32 i = 1; i <= zep_ile; i++) zep_lewo[i] = flag(ran(0, 1) != 0 ? 1 : 0);

    // The first enemy of every match stands near the left edge and walks right.
    zep_lewo[1] = 0;
    zep_zyje[1] = 1;
    zep_x[1] = FIRST_ENEMY_X;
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

// Spawn re-timing, a step of every frame on the main thread: while czas is 5k (k times
// SPAWN_STEP) the activation tick runs k times a second. Re-installing with the period it already
// has changes nothing, so doing this on every frame keeps the pace.
void spawn_retime()
{
    s32 c = czas;
    if (c % SPAWN_STEP == 0) sys_install_int(zep_dodaj, TIMER_HZ / (c / SPAWN_STEP));
}

// Enemy walk tick. Called by the timer thread 100 times a second during play: each live
// enemy makes its step (enemy_step: falling enemies drop a pixel, enemies on the ground
// walk a pixel and turn just past an edge), then both collision passes run.
void go_zepka()
{
    ++klatka_g;
    if (klatka_g > ENEMY_ANIM_TICKS) klatka_g = 0;

    const s32 n = ktory;
    const bool indexed = zep_index_sync(n);
    for (s32 i = 1; i <= n; i++) {
        if (zep_zyje[i] == 0) continue;
        enemy_step(zep_x[i], zep_y[i], zep_lewo[i]);
    }
    if (indexed) zep_index_after_walk();

    kolizje_tavek();
    kolizje_fenlo();
}
