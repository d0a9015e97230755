// steps.h: the rules of the collision passes, the player ticks and the frame, in the parts
// that the plain reference loops of the tests arrange around loops of their own. The game
// runs them through its entry points (entry_points.h); nothing else of the game includes this.
#pragma once

#include "game.h"

// ---- collisions.cpp -----------------------------------------------------------------------

// These run once per enemy in the loops of a pass, so they are defined here, where every
// loop can inline them.

// The zones' rows and columns are named in rules.h (the collision zones).

// The stomp zone: the sprites touch or overlap sideways and the character's feet lie
// from the enemy's top edge down to STOMP_DEPTH rows below it.
inline bool stomps(s32 x, s32 y, s32 zx, s32 zy)
{
    return x + SPRITE >= zx && zx + SPRITE >= x && y + SPRITE >= zy &&
           y + SPRITE <= zy + STOMP_DEPTH;
}

// The three death zones: enemy above (two rules, by facing) or at about the same height.
inline bool killed_by(s32 x, s32 y, bool facing_left, s32 zx, s32 zy)
{
    bool above = y + ABOVE_ROW >= zy + KILL_ROW && zy + SPRITE >= y;
    if (!facing_left && above && x + SPRITE >= zx && x + ABOVE_RIGHT_FROM <= zx + SPRITE)
        return true;
    if (facing_left && above && x + ABOVE_LEFT_TO >= zx && zx + SPRITE >= x) return true;
    return x + SPRITE >= zx && zx + SPRITE >= x && y + SPRITE >= zy + KILL_ROW &&
           y + SIDE_ROW <= zy + SPRITE;
}

// p's character stomps enemy i: its kill, bounce and scores. killed, if any, is told of the
// kill as soon as the enemy is marked dead (the game tells its crowd index).
void stomp(const player &p, s32 i, void (*killed)(s32 i));
// Player 1's pass brings the match's kill records up to the current chains.
inline void record_upkeep()
{
    if (jumpkill < jumpkill_max) jumpkill_max = jumpkill.get();
    if (multikill > multikill_max) multikill_max = multikill.get();
    if (multijumpkill > multijumpkill_max) multijumpkill_max = multijumpkill.get();
}
// A whole collision pass for p with the given enemy loop: the opening test, the loop, the
// multikill post-pass, contact, trampolines, bounds and the pass watch.
void pass_run(const player &p, void (*enemy_loop)(const player &p));

// ---- players.cpp --------------------------------------------------------------------------

// The control tick for the rows ps; self is the tick being run (it removes itself when
// player 1 dies). The rows' jump ticks are the ones it installs, their passes the ones it runs.
void control_tick(const player (&ps)[2], void (*self)());
// A jump tick for p's row: the jump step, removing p.jump_tick on landing, then p.pass.
void jump_tick(const player &p);

// ---- scene.cpp ----------------------------------------------------------------------------

// A popup: text s in the record font or not, through bitmap pop, at (x, y) with opacity.
using popup_draw = void (*)(BITMAP *pop, s32 opacity, bool record, const char *s, int x, int y);
// The parts of a frame that the game draws its own faster way.
struct frame_parts {
    // Steps 1-4: the background and the clouds; the popup bitmaps cleared here or by popup.
    void (*background)();
    popup_draw popup;  // steps 8-10: each popup shown
    void (*enemies)(); // step 15: every live enemy
};
// One frame of play, steps 1-23, with the given parts.
void frame_run(const frame_parts &parts);
