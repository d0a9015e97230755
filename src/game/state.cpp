// state.cpp: the game state with its load values, the match reset and ran().
#include "game.h"

#include <initializer_list>
#include <type_traits>

#define STATE(type, name, load, reset, trace, result) relaxed<type> name{load};
#define STATE_POOL(type, name) relaxed<type> name[zep_ile + 1];
#define STATE_ARRAY(type, name, size) relaxed<type> name[size];
#include "state.def"

DATAFILE *data = nullptr;
BITMAP *buffer = nullptr, *tlo = nullptr;
BITMAP *punktacja_mjk = nullptr, *punktacja_mk = nullptr, *punktacja_jk = nullptr;

// ran() draws from one 32-bit state shared by both threads (the match reset on the main
// thread, the cloud ticks on the timer thread). Each draw advances the state with one
// atomic compare-and-swap, so no draw is lost or repeated, and a given seed gives the
// same sequence for the same order of calls.
static std::atomic<uint64_t> ran_state{0x853c49e6748fea9bULL};

void ran_seed(uint32_t seed)
{
    ran_state.store((uint64_t(seed) << 1) ^ 0x853c49e6748fea9bULL, std::memory_order_relaxed);
}

static uint32_t ran_next()
{
    // PCG-XSH-RR 64/32.
    uint64_t old = ran_state.load(std::memory_order_relaxed);
    uint64_t next;
    do {
        next = old * 6364136223846793005ULL + 1442695040888963407ULL;
    } while (!ran_state.compare_exchange_weak(old, next, std::memory_order_relaxed));
    uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = uint32_t(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

s32 ran(s32 a, s32 b)
{
    // r is a non-negative integer, as from the C library's rand().
    s32 r = s32(ran_next() >> 1);
    return a + r % (b - a + 1);
}

int mask_color()
{
    return makecol(255, 0, 255);
}

void popups_destroy()
{
    for (BITMAP **b : {&punktacja_mjk, &punktacja_mk, &punktacja_jk}) {
        if (*b) destroy_bitmap(*b);
        *b = nullptr;
    }
}

bool popups_create()
{
    popups_destroy(); // the previous match's popups are never read again
    punktacja_mjk = create_bitmap(500, 50);
    punktacja_mk = create_bitmap(300, 50);
    punktacja_jk = create_bitmap(300, 50);
    if (!punktacja_mjk || !punktacja_mk || !punktacja_jk) return false;
    clear_to_color(punktacja_mjk, mask_color());
    clear_to_color(punktacja_mk, mask_color());
    clear_to_color(punktacja_jk, mask_color());
    return true;
}

// The reset column of state.def: a value to store, or KEPT.
namespace
{
struct kept {
};
constexpr kept KEPT;
template <typename T> void reset_to(relaxed<T> &, kept) {}
template <typename T> void reset_to(relaxed<T> &v, std::type_identity_t<T> x)
{
    v = x;
}
} // namespace

void match_reset()
{
    // One plain store for each row with a reset value, in the order of the rows. The popup fade
    // tick may be running (from the second match on): a plain store to multik_t, multijumpk_t or
    // jumpk_t can only race its decrement, which never writes over a value it did not read.
#define STATE(type, name, load, reset, trace, result) reset_to(name, reset);
#include "state.def"
}
