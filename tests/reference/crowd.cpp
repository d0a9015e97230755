// crowd.cpp: an enemy pool as a match leaves it.
#include "crowd.h"

#include <vector>

// k steps of the walk tick (enemy_step, on plain integers). Once on the screen an enemy
// paces a cycle of WALK_CYCLE steps, which is skipped over whole.
static void walk(s32 &x, s32 &y, flag &left, int64_t k)
{
    while (k > 0 && y != GROUND_Y) {
        enemy_step(x, y, left);
        k--;
    }
    while (k > 0 && (x < WALK_LEFT_EDGE - 1 || x > WALK_RIGHT_EDGE + 1)) {
        enemy_step(x, y, left);
        k--;
    }
    for (k %= WALK_CYCLE; k > 0; k--) enemy_step(x, y, left);
}

void ref_crowd(s32 n, uint32_t seed)
{
    match_reset();
    ran_seed(seed);
    zep_layout();

    // Activation times in walk ticks: one a second for 18 s, then k a second from 10k - 2 s.
    std::vector<int64_t> at(size_t(n) + 1);
    double t = 0;
    for (s32 i = 1; i <= n; i++) {
        at[i] = int64_t(t * 100);
        const int rate = t < 18 ? 1 : int((t + 2) / 10);
        t += 1.0 / rate;
    }
    const int64_t now = at[n];

    s32 dead = 0;
    for (s32 i = 1; i <= n; i++) {
        s32 x = zep_x[i], y = zep_y[i];
        flag left = zep_lewo[i];
        walk(x, y, left, now - at[i]);
        zep_x[i] = x;
        zep_y[i] = y;
        zep_lewo[i] = left;
        zep_zyje[i] = 1;
        if (y == GROUND_Y && ran(0, 9) == 0) {
            zep_zyje[i] = 0;
            zep_die_x = x;
            zep_die_y = y;
            dead++;
        }
    }
    ktory = n;
    kills = dead;
    czas = s32(1 + now / 200);
}
