// crowd_index.cpp: the index of live enemies by place, for the walk tick, the collision
// passes and the frame. Its words and the rules its callers keep to are in crowd_index.h.
#include "crowd_index.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace
{
// Below INDEX_FROM activated enemies the plain loops are the cheapest, and the index is
// not kept.
constexpr s32 INDEX_FROM = CROWD_INDEX_FROM;
// Ground enemies with x in [WIN_LO, WIN_HI) are filed by place; the rest of them (still
// walking in from far out, never on the screen) are listed apart. A list's key is its x
// shifted by the tick count, modulo SLOTS: SLOTS is wider than the window, so the lists of
// one kind in the window never share a slot. A list must never be left outside the window:
// its key would come round to a place inside it, and its enemies would be looked for there
// (in the passes and the frame) while they walk elsewhere; a list whose step takes it out
// leaves the index's lists at once (leave_window).
constexpr s32 WIN_LO = CROWD_WIN_LO, WIN_HI = CROWD_WIN_HI;
constexpr uint32_t SLOTS = 1024;
static_assert(SLOTS >= uint32_t(WIN_HI - WIN_LO) && (SLOTS & (SLOTS - 1)) == 0);
constexpr int RIGHT = 0, LEFT = 1, STANDING = 2;

std::atomic<bool> idx_stale{true};
s32 idx_synced;                     // enemies 1 ... idx_synced have been taken in
uint32_t ticks;                     // walk ticks since the index was started
s32 head[3][SLOTS], tail[3][SLOTS]; // first and last enemy of each list, 0 when empty
s32 top[3][SLOTS];                  // the highest-numbered live enemy of each list
s32 next_in_list[zep_ile + 1];
s32 fall[zep_ile], n_fall;   // falling enemies
s32 far_out[zep_ile], n_far; // ground enemies outside the window
s32 near_out[zep_ile];

// Published for the frame on the main thread: the highest-numbered live enemy on the
// ground at each x of the window, for enemies 1 ... owners_for (0: not published).
relaxed<s32> ground_owner[WIN_HI - WIN_LO];
std::atomic<s32> owners_for{0};

int kind_of(flag lewo)
{
    return lewo <= 1 ? lewo : STANDING;
}

uint32_t slot(int kind, s32 x)
{
    const uint32_t u = uint32_t(x);
    return (kind == RIGHT ? u - ticks : kind == LEFT ? u + ticks : u) & (SLOTS - 1);
}

void publish(s32 x)
{
    s32 o = 0;
    for (int k = 0; k < 3; k++) o = std::max(o, top[k][slot(k, x)]);
    ground_owner[x - WIN_LO] = o;
}

// Files enemy i by where it is now. The caller publishes the owners of the places it
// filed enemies at.
void take_in(s32 i)
{
    const s32 x = zep_x[i];
    if (zep_y[i] != GROUND_Y) {
        fall[n_fall++] = i;
    } else if (x >= WIN_LO && x < WIN_HI) {
        const int k = kind_of(zep_lewo[i]);
        const uint32_t s = slot(k, x);
        next_in_list[i] = 0;
        if (head[k][s] == 0)
            head[k][s] = i;
        else
            next_in_list[tail[k][s]] = i;
        tail[k][s] = i;
        top[k][s] = std::max(top[k][s], i);
    } else {
        far_out[n_far++] = i;
    }
}

// Walks one list, dropping the killed; appends the live ones to out (if given) and brings
// the list's highest number up to date.
s32 *sweep(int k, uint32_t s, s32 *out)
{
    s32 prev = 0, hi = 0;
    for (s32 i = head[k][s]; i != 0; i = next_in_list[i]) {
        if (zep_zyje[i] != 0) {
            if (out) *out++ = i;
            hi = std::max(hi, i);
            prev = i;
        } else if (prev == 0) {
            head[k][s] = next_in_list[i];
        } else {
            next_in_list[prev] = next_in_list[i];
        }
    }
    if (prev != 0)
        tail[k][s] = prev;
    else
        head[k][s] = 0;
    top[k][s] = hi;
    return out;
}

// Moves the whole list of kind `from` at x to the end of the list of kind `to` there.
void turn_list(int from, int to, s32 x)
{
    const uint32_t a = slot(from, x), b = slot(to, x);
    if (head[from][a] == 0) return;
    if (head[to][b] == 0)
        head[to][b] = head[from][a];
    else
        next_in_list[tail[to][b]] = head[from][a];
    tail[to][b] = tail[from][a];
    top[to][b] = std::max(top[to][b], top[from][a]);
    head[from][a] = top[from][a] = 0;
}

// The list of kind k at x has just stepped out of the window (walkers at its last place
// walking out, turned by this very step): its live enemies are looked at one by one until
// they walk back in.
void leave_window(int k, s32 x)
{
    const uint32_t s = slot(k, x);
    for (s32 i = head[k][s]; i != 0; i = next_in_list[i])
        if (zep_zyje[i] != 0) far_out[n_far++] = i;
    head[k][s] = top[k][s] = 0;
}

void publish_all()
{
    for (s32 x = WIN_LO; x < WIN_HI; x++) publish(x);
}

// Brings the index up to enemies 1 ... n. False when the index is not in use.
bool index_sync(s32 n)
{
    if (n < INDEX_FROM) {
        if (!idx_stale.load(std::memory_order_relaxed)) zep_index_reset();
        return false;
    }
    const bool rebuild = idx_stale.load(std::memory_order_relaxed) || n < idx_synced;
    if (rebuild) {
        idx_stale.store(false, std::memory_order_relaxed);
        owners_for.store(0, std::memory_order_relaxed);
        std::fill(&head[0][0], &head[0][0] + 3 * SLOTS, 0);
        std::fill(&top[0][0], &top[0][0] + 3 * SLOTS, 0);
        n_fall = n_far = 0;
        idx_synced = 0;
    }
    for (s32 i = idx_synced + 1; i <= n; i++) {
        if (zep_zyje[i] == 0) continue;
        take_in(i);
        // The few enemies activated since the last call: their places only.
        const s32 x = zep_x[i];
        if (!rebuild && zep_y[i] == GROUND_Y && x >= WIN_LO && x < WIN_HI) publish(x);
    }
    if (rebuild) publish_all();
    idx_synced = n;
    owners_for.store(n, std::memory_order_release);
    return true;
}

// The index's part of a walk tick, after every live enemy has made its step: the lists
// follow their enemies, those that stepped out of the window leave it, those that went
// past an edge of the screen turn, and enemies that landed or walked into the window are
// filed by place.
void index_after_walk()
{
    ticks++;
    leave_window(RIGHT, WIN_HI);
    leave_window(LEFT, WIN_LO - 1);
    for (s32 x = WALK_RIGHT_EDGE + 1; x < WIN_HI; x++) {
        turn_list(RIGHT, LEFT, x);
        turn_list(STANDING, LEFT, x);
    }
    for (s32 x = WIN_LO; x < WALK_LEFT_EDGE; x++) {
        turn_list(LEFT, RIGHT, x);
        turn_list(STANDING, RIGHT, x);
    }

    s32 k = 0;
    for (s32 j = 0; j < n_fall; j++) {
        const s32 i = fall[j];
        if (zep_zyje[i] == 0) continue;
        if (zep_y[i] == GROUND_Y)
            take_in(i);
        else
            fall[k++] = i;
    }
    n_fall = k;

    k = 0;
    for (s32 j = 0; j < n_far; j++) {
        const s32 i = far_out[j];
        if (zep_zyje[i] == 0) continue;
        const s32 x = zep_x[i];
        if (x >= WIN_LO && x < WIN_HI)
            take_in(i); // into the list of its place
        else
            far_out[k++] = i;
    }
    n_far = k;
    publish_all();
}
} // namespace

// The walk tick's two calls: thin, so that zep_near keeps index_sync inlined.
bool zep_index_sync(s32 n)
{
    return index_sync(n);
}

void zep_index_after_walk()
{
    index_after_walk();
}

void zep_index_reset()
{
    owners_for.store(0, std::memory_order_relaxed);
    idx_stale.store(true, std::memory_order_relaxed);
}

void zep_killed(s32 i)
{
    if (idx_stale.load(std::memory_order_relaxed) || i > idx_synced) return;
    const s32 x = zep_x[i];
    if (zep_y[i] != GROUND_Y || x < WIN_LO || x >= WIN_HI) return;
    const int k = kind_of(zep_lewo[i]);
    const uint32_t s = slot(k, x);
    if (top[k][s] != i) return;
    sweep(k, s, nullptr);
    publish(x);
}

s32 zep_ground_filed(s32 n, s32 x0, s32 x1)
{
    if (n < INDEX_FROM || x0 < WIN_LO || x1 >= WIN_HI) return 0;
    return std::min(n, owners_for.load(std::memory_order_acquire));
}

s32 zep_ground_owner(s32 x)
{
    return ground_owner[x - WIN_LO];
}

const s32 *zep_near(s32 n, s32 x, s32 y, s32 *count)
{
    if (!index_sync(n)) return nullptr;
    const int64_t xl = int64_t(x) - CROWD_NEAR, xh = int64_t(x) + CROWD_NEAR;
    const int64_t yl = int64_t(y) - CROWD_NEAR, yh = int64_t(y) + CROWD_NEAR;
    auto in_box = [&](s32 i) {
        const s32 zx = zep_x[i], zy = zep_y[i];
        return zx >= xl && zx <= xh && zy >= yl && zy <= yh;
    };
    s32 *out = near_out;
    if (GROUND_Y >= yl && GROUND_Y <= yh) {
        const s32 lo = s32(std::max<int64_t>(xl, WIN_LO));
        const s32 hi = s32(std::min<int64_t>(xh, WIN_HI - 1));
        // Sweeping drops only enemies killed below a list's highest live number (a kill of
        // that one is reported at once), so the published owners stay as they are.
        for (s32 b = lo; b <= hi; b++)
            for (int k = 0; k < 3; k++) out = sweep(k, slot(k, b), out);
        if (xl < WIN_LO || xh >= WIN_HI) {
            for (s32 j = 0; j < n_far; j++)
                if (zep_zyje[far_out[j]] != 0 && in_box(far_out[j])) *out++ = far_out[j];
        }
    }
    for (s32 j = 0; j < n_fall; j++)
        if (zep_zyje[fall[j]] != 0 && in_box(fall[j])) *out++ = fall[j];
    std::sort(near_out, out);
    *count = s32(out - near_out);
    return near_out;
}
