// enemies.cpp: the enemy pool, its activation and walking.
//
// A match has a fixed pool of zep_ile enemies laid out at random by the match reset.
// Enemies 1 ... ktory are in play; the activation tick brings in the next one, the walk
// tick moves every live one a pixel and then runs both collision passes.
#include "clock.h"
#include "game.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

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

// ---- the index of live enemies ----------------------------------------------------------
//
// A crowded match has tens of thousands of activated enemies, most of them dead or far
// from the characters, while a pass runs over a thousand times a second. The walk tick,
// which visits every live enemy anyway, rebuilds an index of where they are: the live ones
// in increasing number, the falling ones, and those on the ground sorted by x. Between two
// walk ticks nothing moves, so a pass asks the index for the few enemies near its character.
// Enemies activated since the last walk tick are kept in a short list of their own; a stomp
// only clears an alive flag, which every reader of the index tests. All of it lives on the
// timer thread; the main thread only marks it stale.

namespace
{
// Below this many activated enemies the plain loops are the cheapest, and the index is
// not kept.
constexpr s32 INDEX_FROM = 64;
// Enemies on the ground with x in [WIN_LO, WIN_HI) are sorted by x one pixel wide; the
// rest of them (still walking in from far out) are listed apart.
constexpr s32 WIN_LO = -128, WIN_HI = 768;
constexpr s32 WIN = WIN_HI - WIN_LO;

std::atomic<bool> idx_stale{true};
s32 idx_synced;                // enemies 1 ... idx_synced have been taken in
s32 live[zep_ile], n_live;     // live enemies, increasing number (killed ones until a rebuild)
s32 fall[zep_ile], n_fall;     // falling enemies at the last rebuild, increasing number
s32 far_out[zep_ile], n_far;   // ground enemies outside the window, increasing number
s32 recent[zep_ile], n_recent; // taken in since the last rebuild, increasing number
s32 ground[zep_ile];           // ground enemies in the window, by x, then by number
s32 ground_start[WIN + 1];     // ground[ground_start[x - WIN_LO] ...] are those at x
s32 scratch_i[zep_ile], scratch_x[zep_ile];
s32 near_out[zep_ile];

// Files the live enemies by place, dropping the dead; with move set, first makes the walk
// tick's step for each, exactly as the plain loop does.
void index_rebuild(bool move)
{
    s32 k = 0, n_ground = 0;
    n_fall = n_far = n_recent = 0;
    std::fill(ground_start, ground_start + WIN + 1, 0);
    for (s32 j = 0; j < n_live; j++) {
        const s32 i = live[j];
        if (zep_zyje[i] == 0) continue;
        live[k++] = i;
        s32 y = zep_y[i];
        s32 x = zep_x[i];
        if (move) {
            if (y == GROUND_Y) {
                // Walking directions are random, so the step is computed rather than
                // branched on; turning, just past an edge, is rare.
                const flag l = zep_lewo[i];
                x += s32(l == 0) - s32(l == 1);
                zep_x[i] = x;
                if (x > 608 || x < 0) [[unlikely]]
                    zep_lewo[i] = flag(x > 608 ? 1 : 0);
            } else {
                zep_y[i] = ++y;
            }
        }
        if (y != GROUND_Y) {
            fall[n_fall++] = i;
        } else if (x >= WIN_LO && x < WIN_HI) {
            scratch_i[n_ground] = i;
            scratch_x[n_ground++] = x;
            ground_start[x - WIN_LO + 1]++;
        } else {
            far_out[n_far++] = i;
        }
    }
    n_live = k;
    for (s32 b = 0; b < WIN; b++) ground_start[b + 1] += ground_start[b];
    // ground_start[b] now counts those left of b; fill in order, keeping numbers rising.
    for (s32 g = 0; g < n_ground; g++) ground[ground_start[scratch_x[g] - WIN_LO]++] = scratch_i[g];
    for (s32 b = WIN; b > 0; b--) ground_start[b] = ground_start[b - 1];
    ground_start[0] = 0;
}

// Brings the index up to enemies 1 ... n. False when the index is not in use.
bool index_sync(s32 n)
{
    if (n < INDEX_FROM) {
        if (!idx_stale.load(std::memory_order_relaxed))
            idx_stale.store(true, std::memory_order_relaxed);
        return false;
    }
    if (idx_stale.load(std::memory_order_relaxed) || n < idx_synced) {
        idx_stale.store(false, std::memory_order_relaxed);
        n_live = 0;
        for (s32 i = 1; i <= n; i++)
            if (zep_zyje[i] != 0) live[n_live++] = i;
        idx_synced = n;
        index_rebuild(false);
        return true;
    }
    for (s32 i = idx_synced + 1; i <= n; i++) {
        if (zep_zyje[i] == 0) continue;
        live[n_live++] = i;
        recent[n_recent++] = i;
    }
    idx_synced = n;
    return true;
}
} // namespace

void zep_index_reset()
{
    idx_stale.store(true, std::memory_order_relaxed);
}

const s32 *zep_near(s32 n, s32 x, s32 y, s32 *count)
{
    if (!index_sync(n)) return nullptr;
    const int64_t xl = int64_t(x) - 32, xh = int64_t(x) + 32;
    const int64_t yl = int64_t(y) - 32, yh = int64_t(y) + 32;
    auto in_box = [&](s32 i) {
        const s32 zx = zep_x[i], zy = zep_y[i];
        return zx >= xl && zx <= xh && zy >= yl && zy <= yh;
    };
    s32 m = 0;
    if (GROUND_Y >= yl && GROUND_Y <= yh) {
        const int64_t lo = std::max<int64_t>(xl, WIN_LO), hi = std::min<int64_t>(xh, WIN_HI - 1);
        for (int64_t b = lo; b <= hi; b++) {
            for (s32 g = ground_start[b - WIN_LO]; g < ground_start[b - WIN_LO + 1]; g++)
                if (zep_zyje[ground[g]] != 0) near_out[m++] = ground[g];
        }
        if (xl < WIN_LO || xh >= WIN_HI) {
            for (s32 j = 0; j < n_far; j++)
                if (zep_zyje[far_out[j]] != 0 && in_box(far_out[j])) near_out[m++] = far_out[j];
        }
    }
    for (s32 j = 0; j < n_fall; j++)
        if (zep_zyje[fall[j]] != 0 && in_box(fall[j])) near_out[m++] = fall[j];
    for (s32 j = 0; j < n_recent; j++)
        if (zep_zyje[recent[j]] != 0 && in_box(recent[j])) near_out[m++] = recent[j];
    std::sort(near_out, near_out + m);
    *count = m;
    return near_out;
}

// Enemy walk tick. Called by the timer thread 100 times a second during play: falling
// enemies drop a pixel, enemies on the ground walk a pixel and turn just past an edge.
void go_zepka()
{
    ++klatka_g;
    if (klatka_g > 10) klatka_g = 0;

    const s32 n = ktory;
    if (index_sync(n)) {
        index_rebuild(true); // the same steps, live enemies only
    } else {
        for (s32 i = 1; i <= n; i++) {
            if (zep_zyje[i] == 0) continue;
            if (zep_y[i] == GROUND_Y) {
                if (zep_lewo[i] == 0) ++zep_x[i];
                if (zep_lewo[i] == 1) --zep_x[i];
                if (zep_x[i] > 608) zep_lewo[i] = 1;
                if (zep_x[i] < 0) zep_lewo[i] = 0;
            } else {
                ++zep_y[i];
            }
        }
    }

    kolizje_tavek();
    kolizje_fenlo();
}
