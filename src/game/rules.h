// rules.h: the numbers of the game's rules, each named once: the screen and its edges, the
// ground, the jump and its bounces, the trampolines, the enemies' entry and walk, the
// collision zones, the scores, the spawn pace, the tick rates, the clouds, the animation
// periods and the crowd index's window, with static_asserts for the values the rules
// allow. The game, the simulator, the plain reference loops of the tests and the
// benchmarks all take them from here.
//
// The game's variables and functions are named on roots of their own (zep: enemy, ...);
// docs/glossary.md says what each one means.
#pragma once

#include <allegro.h>

#include <cstdint>

using s32 = int32_t;
using s16 = int16_t;
using flag = uint8_t;

// ---- the screen ---------------------------------------------------------------------------

// The picture, in game pixels (Allegro keeps SCREEN_W and SCREEN_H for the display): the
// frame bitmaps, the menus' background and the display's scaled copy are all this size.
constexpr s32 GAME_W = 640, GAME_H = 480;
constexpr s32 SPRITE = 32; // characters and enemies are SPRITE x SPRITE pixels
// The rightmost x of a character: the bounds of every collision pass keep a character's x
// in 0 ... X_MAX, wholly on the screen.
constexpr s32 X_MAX = GAME_W - SPRITE;

// ---- the ground ---------------------------------------------------------------------------

// y of a character or enemy standing on the ground. Above it (y < GROUND_Y) a character is
// in the air and an enemy is still falling; a jump ends as its character comes down to it.
constexpr s32 GROUND_Y = 385;

// ---- the jump -----------------------------------------------------------------------------

// A jump is a phase counter that a jump tick raises by one per pixel: the character rises
// a pixel while the phase is at most JUMP_TOP, then falls a pixel per call until it lands
// (phase 0 again). The jump tick runs JUMP_START_RATE - JUMP_RATE_STEP * p times a second
// while rising (300 - 2p) and JUMP_RATE_STEP * p times a second from the top on (2p), so a
// jump slows towards its top (players.cpp, jump_period).
constexpr s32 JUMP_TOP = 100;
constexpr s32 JUMP_START_RATE = 300;
constexpr s32 JUMP_RATE_STEP = 2;
// Play start: player 1 enters a step below the top and player 2 just past it, so both
// drop in from above the screen.
constexpr s32 ENTRY_PHASE_1 = JUMP_TOP - 1, ENTRY_PHASE_2 = JUMP_TOP + 1;
// A stomp sends its character back to this phase: a short bounce up from the enemy.
constexpr s32 STOMP_BOUNCE = 25;
// A head bounce between the two characters: the one on top starts a whole jump, the one
// below starts falling at once.
constexpr s32 HEAD_BOUNCE_TOP = 0, HEAD_BOUNCE_UNDER = JUMP_TOP + 1;

// ---- the trampolines ----------------------------------------------------------------------

// A trampoline launches a character whose y is TRAMP_Y (its feet on the bed) and whose x
// lies in its reach: TRAMP_LEFT_LO ... TRAMP_LEFT_HI for the left one, TRAMP_RIGHT_LO ...
// TRAMP_RIGHT_HI for the right. The launch sets the phase to TRAMP_LAUNCH, TRAMP_RISE
// steps below the top: 200 pixels up. The trampoline then shows pressed for TRAMP_FRAMES
// frames.
constexpr s32 TRAMP_Y = 337;
constexpr s32 TRAMP_LEFT_LO = -10, TRAMP_LEFT_HI = 32;
constexpr s32 TRAMP_RIGHT_LO = 576, TRAMP_RIGHT_HI = 650;
constexpr s32 TRAMP_RISE = 2 * JUMP_TOP;
constexpr s32 TRAMP_LAUNCH = JUMP_TOP - TRAMP_RISE;
constexpr s32 TRAMP_FRAMES = 10;

// The values the jump's rules allow. A jump tick's period is TIMER_HZ over its rate, so the
// rate must stay above 0 at every phase a jump goes through: from the lowest start
// (TRAMP_LAUNCH) up to JUMP_TOP - 1 while rising, JUMP_TOP on while falling. The starts
// lie below the top, except the head bounce's fall, which starts past it.
static_assert(JUMP_TOP >= 1 && JUMP_RATE_STEP >= 1, "a jump needs a top and a slope");
static_assert(JUMP_START_RATE - JUMP_RATE_STEP * (JUMP_TOP - 1) > 0,
              "the rising jump tick's rate reaches 0 below JUMP_TOP");
static_assert(TRAMP_LAUNCH < JUMP_TOP && STOMP_BOUNCE < JUMP_TOP && HEAD_BOUNCE_TOP < JUMP_TOP &&
                  ENTRY_PHASE_1 < JUMP_TOP && ENTRY_PHASE_2 > JUMP_TOP &&
                  HEAD_BOUNCE_UNDER > JUMP_TOP,
              "a jump's starts lie below the top, its falls past it");

// ---- the enemies --------------------------------------------------------------------------

constexpr s32 zep_ile = 100000; // capacity of the enemy pool
// Where the pool layout puts an enemy: one dropping from the sky at y SKY_Y_LO ... SKY_Y_HI
// (wholly above the top edge) and x 0 ... X_MAX; one walking in along the ground from
// WALK_IN_LEFT_LO ... WALK_IN_LEFT_HI or WALK_IN_RIGHT_LO ... WALK_IN_RIGHT_HI.
constexpr s32 SKY_Y_LO = -100, SKY_Y_HI = -SPRITE;
constexpr s32 WALK_IN_LEFT_LO = -1032, WALK_IN_LEFT_HI = -SPRITE;
constexpr s32 WALK_IN_RIGHT_LO = GAME_W, WALK_IN_RIGHT_HI = 1640;
// The first enemy of every match stands here, walking right.
constexpr s32 FIRST_ENEMY_X = 50;
// An enemy on the ground walking past the right edge (x > WALK_RIGHT_EDGE) turns left; past
// the left edge (x < WALK_LEFT_EDGE) it turns right. Once on the screen it paces
// WALK_LEFT_EDGE - 1 ... WALK_RIGHT_EDGE + 1, and is back where it was, walking the same
// way, every WALK_CYCLE steps (1220: 610 each way).
constexpr s32 WALK_RIGHT_EDGE = X_MAX, WALK_LEFT_EDGE = 0;
constexpr s32 WALK_CYCLE = 2 * (WALK_RIGHT_EDGE + 1 - (WALK_LEFT_EDGE - 1));

// One walk tick's step of one live enemy, the rule the game's walk tick and every model of
// it (the reference loops, the crowds of the tests and benchmarks) share: a falling enemy
// drops a pixel; one on the ground walks a pixel its way (right for zep_lewo 0, left for 1,
// none for any other value) and turns just past an edge. Works on plain integers and on
// the game's relaxed globals alike; y and left are written only when they change.
template <typename X, typename Y, typename L> inline void enemy_step(X &x, Y &y, L &left)
{
    const s32 y0 = y;
    if (y0 == GROUND_Y) {
        // Walking directions are random, so the step is computed rather than branched on;
        // turning, just past an edge, is rare.
        const flag l = left;
        const s32 x1 = x + s32(l == 0) - s32(l == 1);
        x = x1;
        if (x1 > WALK_RIGHT_EDGE || x1 < WALK_LEFT_EDGE) [[unlikely]]
            left = flag(x1 > WALK_RIGHT_EDGE ? 1 : 0);
    } else {
        y = y0 + 1;
    }
}

// ---- the collision zones (steps.h) -------------------------------------------------------

// Rows and columns of a character's and an enemy's sprites, 0 ... SPRITE from the top or
// left edge, that the collision passes compare. The stomp zone: the character's feet (row
// SPRITE) lie from the enemy's top edge down to STOMP_DEPTH rows below it. The death zones
// start at KILL_ROW, the first row below the stomp zone: an enemy above kills when the
// character's row ABOVE_ROW is at or below the enemy's KILL_ROW, over the character's
// columns ABOVE_RIGHT_FROM ... SPRITE when it faces right and 0 ... ABOVE_LEFT_TO when it
// faces left; one at about the same height kills when the character's feet are at or below
// the enemy's KILL_ROW and its row SIDE_ROW at or above the enemy's bottom.
constexpr s32 STOMP_DEPTH = 18;
constexpr s32 KILL_ROW = STOMP_DEPTH + 1;
constexpr s32 ABOVE_ROW = 15, SIDE_ROW = 16;
constexpr s32 ABOVE_RIGHT_FROM = 8, ABOVE_LEFT_TO = 23;
// The zones stay within a sprite's rows and columns, so every enemy in one lies within
// SPRITE of the character both ways: inside the box the crowd index's zep_near looks in
// (CROWD_NEAR).
static_assert(STOMP_DEPTH >= 0 && STOMP_DEPTH <= SPRITE && ABOVE_ROW >= 0 && SIDE_ROW >= 0 &&
                  ABOVE_ROW <= SPRITE && SIDE_ROW <= SPRITE,
              "a collision zone reaches beyond a sprite's rows");
static_assert(ABOVE_RIGHT_FROM >= 0 && ABOVE_LEFT_TO <= SPRITE,
              "a collision zone reaches beyond a sprite's columns");

// ---- scores -------------------------------------------------------------------------------

// Bonus points: MULTIKILL_BONUS for each enemy of a multikill, MULTIJUMPKILL_BONUS times
// the count of a multijumpkill from the second air kill on; a jumpkill is worth its height
// above the ground, GROUND_Y - y.
constexpr s32 MULTIKILL_BONUS = 10, MULTIJUMPKILL_BONUS = 100;
// A popup's opacity as it appears; the fade tick lowers it by one.
constexpr s32 POPUP_SHOWN = 255;
// The coin rule: coins at or below COINS_END end the match.
constexpr s32 COINS_END = -10;

// ---- the spawn pace -----------------------------------------------------------------------

// From play start the activation tick brings in an enemy every SPAWN_START_PERIOD (timer
// units, a second); then, while the time counter is a multiple of SPAWN_STEP, czas /
// SPAWN_STEP enemies are activated a second (enemies.cpp, spawn_retime).
constexpr s32 SPAWN_STEP = 5;

// ---- tick rates ---------------------------------------------------------------------------

constexpr s32 TIMER_HZ = 1193181; // timer units a second
// Periods of the ticks that more than one place installs, in timer units.
constexpr long CONTROL_PERIOD = 5965;                 // player control tick, 200 a second
constexpr long WALK_PERIOD = BPS_TO_TIMER(100);       // enemy walk tick
constexpr long TIME_PERIOD = SECS_TO_TIMER(2);        // time tick
constexpr long SPAWN_START_PERIOD = SECS_TO_TIMER(1); // activation tick at play start
static_assert(TIMER_HZ == TIMERS_PER_SECOND, "Allegro's timer units");
// The fastest jump tick, at the trampoline's launch, still has a period of a unit or more.
static_assert(JUMP_START_RATE - JUMP_RATE_STEP * TRAMP_LAUNCH <= TIMER_HZ,
              "a jump tick's rate exceeds the timer's: its period would be 0");

// ---- the clouds (scene.cpp) ---------------------------------------------------------------

// The three clouds: laid out at x CLOUD_X_LO ... CLOUD_X_HI and y CLOUD_Y_LO ... CLOUD_Y_HI;
// cloud i moves a pixel right CLOUD_RATE * i times a second, and just past the right edge
// (x > GAME_W) goes back to x CLOUD_BACK_X at a new y.
constexpr s32 CLOUDS = 3;
constexpr s32 CLOUD_X_LO = 0, CLOUD_X_HI = 592;
constexpr s32 CLOUD_Y_LO = 10, CLOUD_Y_HI = 100;
constexpr s32 CLOUD_BACK_X = -64;
constexpr s32 CLOUD_RATE = 10;

// ---- animation ----------------------------------------------------------------------------

// A character's walk frame falls back to the standing one when its counter passes
// WALK_FRAME_TICKS control ticks (players.cpp). The enemies' shared counter klatka_g runs
// 0 ... ENEMY_ANIM_TICKS, one a walk tick (enemies.cpp); the enemies show their second
// picture while it is past ENEMY_ANIM_HALF (crowd.cpp).
constexpr s32 WALK_FRAME_TICKS = 10;
constexpr s32 ENEMY_ANIM_TICKS = 10;
constexpr s32 ENEMY_ANIM_HALF = ENEMY_ANIM_TICKS / 2;

// ---- the crowd index (crowd_index.h) ------------------------------------------------------

// Below CROWD_INDEX_FROM activated enemies the plain loops are the cheapest, and the index
// is not kept. Ground enemies with x in [CROWD_WIN_LO, CROWD_WIN_HI), the screen and a
// margin either side of it, are filed by place; the rest are listed apart.
constexpr s32 CROWD_INDEX_FROM = 64;
constexpr s32 CROWD_WIN_LO = -128, CROWD_WIN_HI = 768;
// zep_near finds the enemies within CROWD_NEAR of a character both ways: every collision
// zone lies within it.
constexpr s32 CROWD_NEAR = SPRITE;
static_assert(CROWD_NEAR >= SPRITE, "zep_near would miss enemies in a collision zone");
