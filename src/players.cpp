// players.cpp: the player control tick and the two jump ticks.
//
// The control tick reads the keys and moves both characters sideways; the jump ticks move
// them up and down, one pixel per call, at a rate that the control tick sets from the jump
// phase 200 times a second. Every call of any of them ends with a collision pass.
#include "platform.h"
#include "game.h"

// Period of a jump tick at jump phase p, in timer units: 300 - 2p calls a second while the
// character rises (p below 100), 2p calls a second from the top of the jump on.
s32 jump_period(s32 p)
{
    return p >= 100 ? TIMER_HZ / (2 * p) : TIMER_HZ / (300 - 2 * p);
}

static void flip(relaxed<flag> &f)
{
    f = flag(f == 0);
}

// One character's half of the control tick: walk frame, keys, jump start and the re-timing
// of its jump tick.
static void control_half(relaxed<s16> &count, relaxed<flag> &frame, relaxed<s32> &x,
                         relaxed<flag> &left, relaxed<flag> &airborne, relaxed<s32> &phase,
                         int key_right, int key_left, int key_jump, timer_proc jump_tick)
{
    ++count;
    if (count > 10) {
        frame = 0;
        count = 0;
    }
    if (sys_key(key_right)) {
        ++x;
        left = 0;
        flip(frame);
    }
    if (sys_key(key_left)) {
        --x;
        left = 1;
        flip(frame);
    }
    if (sys_key(key_jump)) {
        if (airborne == 0) sys_play_sample(OBJ_JUMP);
        airborne = 1;
    }
    // Installing the installed jump tick only changes its period; after a landing it was
    // removed, and this installs it afresh.
    sys_install_int(jump_tick, jump_period(phase));
}

// Player control tick. Called by the timer thread 200 times a second, from the choice of
// a game mode in the menu until play ends or player 1 dies (it then removes itself).
void tavek_go()
{
    if (tav_zyje == 0) {
        sys_remove_int(tavek_go);
        sys_play_sample(OBJ_DIE); // the rest of this last call still runs
    }
    control_half(licz, klatka, tav_x, lewo, gora, skocz_y, KEY_RIGHT, KEY_LEFT, KEY_UP, tav_jump);
    kolizje_tavek();

    if (player_1 != 0) return;

    if (fen_zyje == 0) sys_play_sample(OBJ_DIE); // again on every call until play ends
    control_half(licz_fen, klatka_fen, fen_x, lewo_fen, gora_fen, skocz_y_fen, KEY_D, KEY_A, KEY_W,
                 fen_jump);
    kolizje_fenlo();
}

// One run of a jump tick for an airborne character: phase + 1, one pixel up while the
// phase is at most 100, else one down; reaching the ground ends the jump.
static void jump_step(relaxed<s32> &phase, relaxed<s32> &y, relaxed<flag> &airborne,
                      timer_proc jump_tick)
{
    if (airborne != 1) return;
    ++phase;
    if (phase <= 100)
        --y;
    else
        ++y;
    if (y > 384) {
        // The main thread also raises combo_max once per frame.
        combo_max.update_max(combo);
        phase = 0;
        airborne = 0;
        combo = 0;
        multijumpkill = 0;
        sys_remove_int(jump_tick); // the control tick installs it again within 5 ms
    }
}

// Player 1's jump tick. Called by the timer thread at the rate the control tick sets from
// skocz_y (102 to over 1000 calls a second); removes itself on landing.
void tav_jump()
{
    jump_step(skocz_y, tav_y, gora, tav_jump);
    kolizje_tavek();
}

// Player 2's jump tick. As tav_jump, for player 2; installed in two-player matches only.
void fen_jump()
{
    jump_step(skocz_y_fen, fen_y, gora_fen, fen_jump);
    kolizje_fenlo();
}
