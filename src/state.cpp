// state.cpp: the game state with its load values, the match reset and ran().
#include "game.h"

// Menu and options
relaxed<s32> menu_wybor{1};
relaxed<s32> menu_poziom{1};
relaxed<s32> player_1{1};
relaxed<flag> full_sc{0};
relaxed<flag> dzwiek{1};

// Player 1
relaxed<s32> tav_x{288}, tav_y{-32};
relaxed<flag> tav_zyje{1};
relaxed<s32> skocz_y{0};
relaxed<flag> gora{0}, lewo{0}, klatka{0};
relaxed<s16> licz{0};

// Player 2
relaxed<s32> fen_x{100}, fen_y{-32};
relaxed<flag> fen_zyje{1};
relaxed<s32> skocz_y_fen{0};
relaxed<flag> gora_fen{0}, lewo_fen{0}, klatka_fen{0};
relaxed<s16> licz_fen{0};

// Enemy pool
relaxed<s32> zep_x[zep_ile + 1];
relaxed<s32> zep_y[zep_ile + 1];
relaxed<flag> zep_zyje[zep_ile + 1];
relaxed<flag> zep_lewo[zep_ile + 1];
relaxed<s32> ktory{0};
relaxed<s32> klatka_g{0};
relaxed<s32> zep_die_x{-32}, zep_die_y{-32};

// Scoring and records
relaxed<s32> kills{0}, czas{1}, punkty{0}, bonus_points{0};
relaxed<s32> combo{0}, combo_max{1};
relaxed<s32> multikill{0}, multikill_max{1};
relaxed<s32> multijumpkill{0}, multijumpkill_max{1};
relaxed<s32> jumpkill{385}, jumpkill_max{385};

// Popups, height marker, trampolines
relaxed<s32> multikill_tekst{0}, multijumpkill_tekst{0};
relaxed<s32> multik_t{0}, multijumpk_t{0}, jumpk_t{0};
relaxed<s32> jumpkill_pokaz{0};
relaxed<s32> tramp{0}, tramp2{0};

// Clouds
relaxed<s32> chmur_x[4], chmur_y[4];
relaxed<s32> xyz{0};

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

void match_reset()
{
    menu_wybor = 1;
    menu_poziom = 1;
    player_1 = 1;

    tav_x = 256;
    tav_y = -32;
    tav_zyje = 1;
    skocz_y = 0;
    gora = 0;
    lewo = 0;
    klatka = 0;
    licz = 0;

    fen_x = 352;
    fen_y = -32;
    fen_zyje = 1;
    skocz_y_fen = 0;
    gora_fen = 0;
    lewo_fen = 0;
    klatka_fen = 0;
    licz_fen = 0;

    ktory = 0;
    klatka_g = 0;
    zep_die_x = -32;
    zep_die_y = -32;

    kills = 0;
    czas = 1;
    punkty = 0;
    bonus_points = 0;
    combo = 0;
    combo_max = 1;
    multikill = 1;
    multikill_max = 1;
    multijumpkill = 1;
    multijumpkill_max = 1;
    jumpkill = 385;
    jumpkill_max = 385;

    multikill_tekst = 0;
    multijumpkill_tekst = 0;
    // The popup fade tick may be running (from the second match on): a plain store can
    // only race its decrement, which never writes over a value it did not read.
    multik_t = 0;
    multijumpk_t = 0;
    jumpk_t = 0;
    jumpkill_pokaz = 385;
    tramp = 0;
    tramp2 = 0;

    xyz = 0;
}
