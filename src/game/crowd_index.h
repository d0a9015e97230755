// crowd_index.h: the index of live enemies by place.
//
// A crowded match has tens of thousands of activated enemies, most of them dead or far
// from the characters, while a pass runs over a thousand times a second. The passes ask the
// index for the few live enemies near their character instead, and the frame asks it who
// stands on the ground at each place. Below CROWD_INDEX_FROM (64) activated enemies the
// plain loops are the cheapest, and the index is not in use.
//
// Its words:
//  - place: an x on the ground (y = GROUND_Y), where an enemy stands or walks;
//  - window: the places CROWD_WIN_LO ... CROWD_WIN_HI - 1 (-128 ... 767, rules.h), the screen
//    and a margin either side of it;
//  - kind: an enemy's way on the ground, walking right, walking left, or standing (a
//    direction that is neither);
//  - list: the enemies of one kind at one place of the window. Every enemy of a list stands
//    at the same x and makes the same step, so a walk tick moves a whole list by
//    renumbering, not by touching its enemies: a list of walkers to the right is kept under
//    x minus the number of walk ticks so far, a list of walkers to the left under x plus
//    it. Only the lists that turn at an edge, the falling enemies and those on the ground
//    outside the window (still walking in from far out) are looked at one by one;
//  - filed: taken in by the index, into the list of its place and kind, among the falling
//    or among those outside the window. Enemies are filed in increasing number as they are
//    activated; killed enemies leave their list when a pass next walks through it;
//  - owner of a place: the highest-numbered live enemy on the ground there, the one the
//    frame draws last; the timer thread publishes the owners for the frame whenever they
//    change;
//  - stale: to be rebuilt from the pool as the next tick or pass finds it.
//
// What its callers must keep to:
//  - the pool layout marks the index stale; any other code that writes zep_* or ktory
//    directly (tests, benchmarks) while CROWD_INDEX_FROM or more enemies are in play calls
//    zep_index_reset() before the next tick or pass;
//  - a pass's stomp reports the enemy it has just killed with zep_killed(), before the
//    pass goes on;
//  - threads: the lists live on the timer thread (the walk tick and the passes build and
//    read them: zep_index_sync, zep_index_after_walk, zep_near, zep_killed); the main
//    thread only marks the index stale (zep_index_reset) and reads the published owners
//    (zep_ground_filed, zep_ground_owner).
#pragma once

#include "game.h"

// Marks the index stale. Either thread.
void zep_index_reset();
// Brings the index up to enemies 1 ... n (n = ktory as the caller read it), rebuilding it
// when stale; false when it is not in use (a small pool). The walk tick, timer thread.
bool zep_index_sync(s32 n);
// The index's part of a walk tick, after zep_index_sync and after every live enemy has
// made its step: the lists follow their enemies. The walk tick, timer thread.
void zep_index_after_walk();
// For a collision pass over enemies 1 ... n (n = ktory as the pass read it): the live
// enemies whose corner lies within 32 pixels of (x, y) both ways, the only ones that can
// touch a character there, in increasing number; *count of them. Null when the index is
// not in use (a small pool): the pass then visits every enemy. Timer thread only.
const s32 *zep_near(s32 n, s32 x, s32 y, s32 *count);
// A pass's stomp has just killed enemy i. Timer thread only.
void zep_killed(s32 i);
// For the frame, on the main thread, drawing enemies 1 ... n: when the index is in use and
// covers the ground places x0 ... x1, how many of enemies 1 ... n it has filed (enemies
// 1 ... that number), else 0; and for such an x, the owner of the place among them (0 if
// none).
s32 zep_ground_filed(s32 n, s32 x0, s32 x1);
s32 zep_ground_owner(s32 x);
