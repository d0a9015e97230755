// crowd.cpp: an enemy pool as a match leaves it.
#include "crowd.h"

#include <vector>

// One step of the walk tick for one live enemy, on plain integers.
static void walk_step(s32 &x, s32 &y, flag &left)
{
    if (y == GROUND_Y) {
        if (left == 0) ++x;
        if (left == 1) --x;
        if (x > 608) left = 1;
        if (x < 0) left = 0;
    } else {
        ++y;
    }
}

// k steps of the walk tick. Once on the screen an enemy paces a cycle of 1220 steps
// (610 each way), which is skipped over whole.
static void walk(s32 &x, s32 &y, flag &left, int64_t k)
{
    while (k > 0 && y != GROUND_Y) {
        walk_step(x, y, left);
        k--;
    }
    while (k > 0 && (x < -1 || x > 609)) {
        walk_step(x, y, left);
        k--;
    }
    for (k %= 1220; k > 0; k--) walk_step(x, y, left);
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
