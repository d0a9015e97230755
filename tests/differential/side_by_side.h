// side_by_side.h: whole matches played by the game and by the plain reference loops side
// by side. The match runs on the virtual clock as hoplark-sim plays it; before every call
// of a callback that has a reference twin (the control tick, the jump ticks, the walk tick)
// the twin is run first from the same state, its result kept and the state put back, and
// after the game's own call the two results must be the same: every game-state variable,
// the samples played and the timers asked for. Every frame is drawn both ways from the
// same state and compared pixel for pixel. Both sides use the same seed and key script.
#pragma once

#include "simmatch.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct match_plan {
    uint32_t seed = 1; // the game's random numbers and the key script
    int players = 1;
    bool burst = false;  // the clock's burst mode
    double fps = 30;     // frames a second
    double seconds = 60; // play time
    // Set at play start when not 0: the activation pace becomes czas / 5 a second at once.
    s32 czas = 0;
    // The characters get their lives back after each callback or frame that took them,
    // and the coins are kept far from the coin rule, so that a match lasts its time.
    bool revive = true;
    std::vector<std::string> sets; // NAME=VALUE or NAME[I]=VALUE, applied last at play start
};

// The plan as hoplark-match-diff's arguments.
std::string plan_args(const match_plan &p);
// A random plan, the same for the same number: one or two players, either clock mode,
// 10 to 60 frames a second, activation paces from the match's own to the full pool within
// a minute, and in some matches a few walkers laid out at the edges of the index's window
// and of the layout's ranges.
match_plan random_plan(uint64_t number, double seconds);
// The random key script of a plan: both players' keys pressed and released at random.
std::vector<sim_key_event> plan_keys(const match_plan &p);

struct match_report {
    bool same = true;
    std::string where;                 // the first differing step and what differs
    int64_t callbacks = 0, frames = 0; // steps compared
    s32 ktory = 0;                     // enemies activated at the end
    sim_result result{};
};

// Plays the plan's match side by side. at_play_start, if given, runs after the plan's
// settings (a test's own layout of the pool; it must call zep_index_reset()).
match_report play_side_by_side(const match_plan &p,
                               const std::function<void()> &at_play_start = {});
