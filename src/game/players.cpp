// players.cpp: the player control tick and the two jump ticks.
//
// The control tick reads the keys and moves both characters sideways; the jump ticks move
// them up and down, one pixel per call, at a rate that the control tick sets from the jump
// phase 200 times a second. Every call of any of them ends with a collision pass.
#include "platform.h"
#include "steps.h"

// Period of a jump tick at jump phase p, in timer units: 300 - 2p calls a second while the
// character rises (p below JUMP_TOP), 2p calls a second from the top of the jump on. The
// rules keep both rates above 0 for every phase a jump goes through (rules.h).
s32 jump_period(s32 p)
{
    return p >= JUMP_TOP ? TIMER_HZ / (JUMP_RATE_STEP * p)
                         : TIMER_HZ / (JUMP_START_RATE - JUMP_RATE_STEP * p);
}

static void flip(relaxed<flag> &f)
{
    f = flag(f == 0);
}

// One character's half of the control tick: walk frame, keys, jump start and the re-timing
// of its jump tick.
static void control_half(const player &p)
{
    ++p.count;
    if (p.count > WALK_FRAME_TICKS) {
        p.frame = 0;
        p.count = 0;
    }
    if (sys_key(p.key_right)) {
        ++p.x;
        p.left = 0;
        flip(p.frame);
    }
    if (sys_key(p.key_left)) {
        --p.x;
        p.left = 1;
        flip(p.frame);
    }
    if (sys_key(p.key_jump)) {
        if (p.airborne == 0) sys_play_sample(OBJ_JUMP);
        p.airborne = 1;
    }
    // Installing the installed jump tick only changes its period; after a landing it was
    // removed, and this installs it afresh.
    sys_install_int(p.jump_tick, jump_period(p.phase));
}

void control_tick(const player (&ps)[2], void (*self)())
{
    if (ps[0].alive == 0) {
        sys_remove_int(self);
        sys_play_sample(OBJ_DIE); // the rest of this last call still runs
    }
    control_half(ps[0]);
    ps[0].pass();

    if (!plays(ps[1])) return;

    if (ps[1].alive == 0) sys_play_sample(OBJ_DIE); // again on every call until play ends
    control_half(ps[1]);
    ps[1].pass();
}

// Player control tick. Called by the timer thread 200 times a second, from the choice of
// a game mode in the menu until play ends or player 1 dies (it then removes itself).
void tavek_go()
{
    control_tick(players, tavek_go);
}

// One run of a jump tick for an airborne character: phase + 1, one pixel up while the
// phase is at most JUMP_TOP, else one down; reaching the ground ends the jump. Then the pass.
void jump_tick(const player &p)
{
    if (p.airborne == 1) {
        ++p.phase;
        if (p.phase <= JUMP_TOP)
            --p.y;
        else
            ++p.y;
        if (p.y >= GROUND_Y) {
            // The main thread also raises combo_max once per frame.
            combo_max.update_max(combo);
            p.phase = 0;
            p.airborne = 0;
            combo = 0;
            multijumpkill = 0;
            sys_remove_int(p.jump_tick); // the control tick installs it again within 5 ms
        }
    }
    p.pass();
}

// Player 1's jump tick. Called by the timer thread at the rate the control tick sets from
// skocz_y (102 to over 1000 calls a second); removes itself on landing.
void tav_jump()
{
    jump_tick(players[0]);
}

// Player 2's jump tick. As tav_jump, for player 2; installed in two-player matches only.
void fen_jump()
{
    jump_tick(players[1]);
}
