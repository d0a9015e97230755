// game.h: the whole game state of Hoplark and the entry points of every subsystem.
//
// The state is a fixed set of globals with static storage, shared by the main thread
// (menus, drawing, per-frame bookkeeping) and the timer thread (every callback). Each
// global is a relaxed<T>: every single read or write is one whole relaxed atomic access,
// which compiles to the same plain load or store as an ordinary variable but keeps the
// program free of data races. A variable written by only one thread at a time uses the
// plain read-modify-write operators; the few written by both threads during play use the
// atomic helpers at the bottom of the wrapper (update_max, count_down, ...).
#pragma once

#include <allegro.h>

#include <atomic>
#include <cstdint>

template <typename T> class relaxed
{
  public:
    constexpr relaxed(T v = T()) noexcept : v_(v) {}
    relaxed(const relaxed &) = delete;
    // x = y between two globals: one relaxed load, then one relaxed store.
    T operator=(const relaxed &o) noexcept { return *this = o.get(); }

    operator T() const noexcept { return v_.load(std::memory_order_relaxed); }
    T get() const noexcept { return v_.load(std::memory_order_relaxed); }
    T operator=(T x) noexcept
    {
        v_.store(x, std::memory_order_relaxed);
        return x;
    }

    // Read-modify-write by the one thread that writes this variable at the time.
    T operator+=(T d) noexcept { return *this = T(get() + d); }
    T operator-=(T d) noexcept { return *this = T(get() - d); }
    T operator++() noexcept { return *this += T(1); }
    T operator--() noexcept { return *this -= T(1); }

    // Updates that may meet a write from the other thread: none is ever lost.
    T fetch_add(T d) noexcept { return v_.fetch_add(d, std::memory_order_relaxed); }
    // Raises the value to at least x; returns the value now held.
    T update_max(T x) noexcept
    {
        T cur = get();
        while (cur < x && !v_.compare_exchange_weak(cur, x, std::memory_order_relaxed)) {
        }
        return cur < x ? x : cur;
    }
    // Lowers a positive value by one, never below 0; returns the value now held.
    T count_down() noexcept
    {
        T cur = get();
        T next;
        do {
            next = cur > 1 ? T(cur - 1) : T(0);
        } while (!v_.compare_exchange_weak(cur, next, std::memory_order_relaxed));
        return next;
    }
    // Replaces the value with f(value) atomically; returns the new value.
    template <typename F> T update(F f) noexcept
    {
        T cur = get();
        T next;
        do {
            next = f(cur);
        } while (!v_.compare_exchange_weak(cur, next, std::memory_order_relaxed));
        return next;
    }

  private:
    std::atomic<T> v_;
};

using s32 = int32_t;
using s16 = int16_t;
using flag = uint8_t;

// ---- constants -------------------------------------------------------------------------

constexpr s32 zep_ile = 100000; // capacity of the enemy pool
constexpr s32 GROUND_Y = 385;   // y of a character or enemy standing on the ground
constexpr s32 TIMER_HZ = 1193181;
// Periods of the ticks that more than one place installs, in timer units.
constexpr long CONTROL_PERIOD = 5965;           // player control tick, 200 a second
constexpr long WALK_PERIOD = BPS_TO_TIMER(100); // enemy walk tick
constexpr long TIME_PERIOD = SECS_TO_TIMER(2);  // time tick

// Archive object numbers (the order of the archive is binding): OBJ_DIE ... OBJ_COUNT,
// made by the build from assets/objects.txt.
#include "objects.h"

// ---- the game state --------------------------------------------------------------------

// Every variable, with its type, load and reset values and meaning, is a row of state.def.
#define STATE(type, name, load, reset, trace, result) extern relaxed<type> name;
#define STATE_POOL(type, name) extern relaxed<type> name[zep_ile + 1];
#define STATE_ARRAY(type, name, size) extern relaxed<type> name[size];
#include "state.def"

// ---- bitmaps and the archive (main thread only) -----------------------------------------

extern DATAFILE *data;
extern BITMAP *buffer, *tlo;
extern BITMAP *punktacja_mjk, *punktacja_mk, *punktacja_jk;

// Archive objects by number.
inline BITMAP *bmp(int k)
{
    return static_cast<BITMAP *>(data[k].dat);
}
inline FONT *fnt(int k)
{
    return static_cast<FONT *>(data[k].dat);
}

// ---- state.cpp ----------------------------------------------------------------------------

// An integer from a to b inclusive; safe to call from both threads.
s32 ran(s32 a, s32 b);
void ran_seed(uint32_t seed);
// The match reset: every variable with a reset value gets it.
void match_reset();
// Per-match popup bitmaps: created (the previous match's released) and cleared to the mask.
bool popups_create();
void popups_destroy();
int mask_color();

// ---- timers.cpp ---------------------------------------------------------------------------

void czas_dodaj();        // time tick
void timers_play_start(); // installs the seven play-start timers in their order
void timers_play_end();   // removes the six end-of-play timers, control tick first

// ---- players.cpp --------------------------------------------------------------------------

void tavek_go(); // player control tick
void tav_jump(); // player 1 jump tick
void fen_jump(); // player 2 jump tick
s32 jump_period(s32 phase);

// ---- enemies.cpp --------------------------------------------------------------------------

void zep_layout();   // pool layout, a step of the match reset
void zep_dodaj();    // activation tick
void go_zepka();     // walk tick
void spawn_retime(); // frame step 13
// The index of live enemies by place, kept by the walk tick: crowd_index.h.

// ---- collisions.cpp -----------------------------------------------------------------------

void kolizje_tavek();
void kolizje_fenlo();
// Called at the end of every collision pass that got past its opening test, with the
// pass's player (1 or 2); null in the game, set by checks that watch every pass.
extern void (*collision_pass_watch)(int player);

// ---- the players, one row each --------------------------------------------------------------

// A player's character: references to its globals, its keys, its pictures and its two
// callbacks. The control tick, the jump ticks, the collision passes and the frame run the
// same rules for either player through its row.
struct player {
    int number;              // 1 or 2
    relaxed<s32> &x, &y;     // tav_x, tav_y / fen_x, fen_y
    relaxed<flag> &alive;    // tav_zyje / fen_zyje
    relaxed<s32> &phase;     // jump phase: skocz_y / skocz_y_fen
    relaxed<flag> &airborne; // gora / gora_fen
    relaxed<flag> &left;     // facing left: lewo / lewo_fen
    relaxed<flag> &frame;    // second walk frame shown: klatka / klatka_fen
    relaxed<s16> &count;     // walk frame counter: licz / licz_fen
    int key_right, key_left, key_jump;
    int stand, walk, jump; // archive objects of its pictures
    void (*jump_tick)();   // tav_jump / fen_jump
    void (*pass)();        // its collision pass: kolizje_tavek / kolizje_fenlo
    bool records;          // its pass keeps the match's kill records (player 1's only)
};

inline constexpr player players[2] = {
    {1, tav_x, tav_y, tav_zyje, skocz_y, gora, lewo, klatka, licz, KEY_RIGHT, KEY_LEFT, KEY_UP,
     OBJ_TAVEK, OBJ_TAVEK_G, OBJ_TAVEK_J, tav_jump, kolizje_tavek, true},
    {2, fen_x, fen_y, fen_zyje, skocz_y_fen, gora_fen, lewo_fen, klatka_fen, licz_fen, KEY_D, KEY_A,
     KEY_W, OBJ_FENLO, OBJ_FENLO_G, OBJ_FENLO_J, fen_jump, kolizje_fenlo, false},
};

// Whether p takes part in the match: player 2 only in two-player matches.
inline bool plays(const player &p)
{
    return p.number == 1 || player_1 == 0;
}

// ---- crowd.cpp ----------------------------------------------------------------------------

void draw_enemies(); // frame step 15: every live enemy into buffer

// ---- scene.cpp ----------------------------------------------------------------------------

void chmur_layout(); // cloud layout, a step of the match reset
void chmur1_go();
void chmur2_go();
void chmur3_go();
void pokaztekst_tim(); // popup fade tick
void play_frame();     // one frame of play, steps 1-23
void compose_background();

// ---- menus.cpp ----------------------------------------------------------------------------

enum menu_result { MENU_GOING, MENU_PLAY, MENU_EXIT };
menu_result menu_pass();   // one pass of the menu loop
bool menu_enter(s32 item); // the Enter action of an item; false for Exit
void game_over_pass();     // one pass of the game-over screen

// ---- match.cpp: the steps of a match, shared by the game and the simulator -----------------

bool match_begin();    // popups, reset, layouts, "go"; false: out of memory
void play_start();     // timers, tune, entry phases, first enemy
bool play_continues(); // the play loop's test
void play_end();       // tunes and timer removal
