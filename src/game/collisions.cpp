// collisions.cpp: the collision passes of the two characters.
//
// A pass decides, for one character, which enemies it stomps and whether an enemy kills
// it, keeps the kill scores, and then applies the contact rules between the characters,
// the corner trampolines and the screen bounds. Passes run inside the control tick, the
// jump ticks and the enemy walk tick, so always on the timer thread, never two at once.
#include "platform.h"
#include "crowd_index.h"
#include "steps.h"

void stomp(const player &p, s32 i, void (*killed)(s32 i))
{
    const s32 zy = zep_y[i];
    zep_zyje[i] = 0;
    if (killed) killed(i);
    ++kills;
    p.phase = STOMP_BOUNCE;
    ++combo;
    zep_die_x = zep_x[i].get();
    zep_die_y = zy;
    sys_play_sample(OBJ_KILL);
    ++multikill;
    if (zy < GROUND_Y) {
        // an air kill: height bonus, and from the second in a row the multijumpkill bonus
        jumpkill = zy;
        bonus_points += GROUND_Y - zy;
        jumpk_t = POPUP_SHOWN;
        ++multijumpkill;
        if (multijumpkill > 1) {
            multijumpkill_tekst = multijumpkill.get();
            bonus_points += MULTIJUMPKILL_BONUS * multijumpkill;
            multijumpk_t = POPUP_SHOWN;
        }
    } else {
        multijumpkill = 0; // a kill on the ground ends the air-kill chain
    }
}

// One enemy of the loop: stomped, or the character killed by it. Killing never ends the
// loop: the dead character can still stomp a later enemy. Returns whether it stomped.
static bool meet(const player &p, bool records, s32 x, s32 y, bool facing_left, s32 i)
{
    bool stomped = false;
    if (zep_zyje[i] != 0 && stomps(x, y, zep_x[i], zep_y[i])) {
        stomp(p, i, zep_killed);
        stomped = true;
    }
    if (records && (stomped || i == 1)) record_upkeep();
    if (zep_zyje[i] != 0 && killed_by(x, y, facing_left, zep_x[i], zep_y[i])) p.alive = 0;
    return stomped;
}

// The enemy loop over enemies 1 ... ktory in increasing number. Player 1's pass brings the
// records up to date after every enemy; they change only at a stomp, so it is enough to do
// that after enemy 1 and after each stomp.
static void enemy_loop(const player &p)
{
    // Nothing in the loop moves the character or changes its facing.
    const s32 x = p.x, y = p.y;
    const bool facing_left = p.left != 0, records = p.records;
    const s32 n = ktory;
    s32 m = 0;
    if (const s32 *near = zep_near(n, x, y, &m)) {
        // Only enemies near the character can touch it, and they come in increasing number.
        if (records && n >= 1 && (m == 0 || near[0] != 1)) record_upkeep();
        for (s32 k = 0; k < m; k++) meet(p, records, x, y, facing_left, near[k]);
    } else {
        for (s32 i = 1; i <= n; i++) meet(p, records, x, y, facing_left, i);
    }
}

// Head bounces and side pushes between the two characters, the same four rules in both
// passes, in two-player matches while player 2 lives.
static void contact_rules()
{
    if (!plays(players[1]) || fen_zyje == 0) return;

    // player 1 on top
    if (tav_y + SPRITE == fen_y && fen_x - SPRITE <= tav_x && tav_x <= fen_x + SPRITE) {
        skocz_y = HEAD_BOUNCE_TOP;
        sys_play_sample(OBJ_JUMP);
        skocz_y_fen = HEAD_BOUNCE_UNDER;
        multijumpkill = 0;
    }
    // player 2 on top
    if (fen_y + SPRITE == tav_y && fen_x - SPRITE <= tav_x && tav_x <= fen_x + SPRITE) {
        skocz_y_fen = HEAD_BOUNCE_TOP;
        sys_play_sample(OBJ_JUMP);
        skocz_y = HEAD_BOUNCE_UNDER;
        multijumpkill = 0;
    }
    // player 1 on the left, touching and overlapping in height
    if (tav_x + SPRITE == fen_x && tav_y + SPRITE > fen_y && fen_y + SPRITE >= tav_y) {
        ++fen_x;
        --tav_x;
    }
    // player 2 on the left
    if (fen_x + SPRITE == tav_x && tav_y + SPRITE > fen_y && fen_y + SPRITE >= tav_y) {
        --fen_x;
        ++tav_x;
    }
}

static void launch(const player &p, relaxed<s32> &counter)
{
    p.phase = TRAMP_LAUNCH;
    counter = TRAMP_FRAMES; // the play loop counts it down once per frame
    sys_play_sample(OBJ_TRAMP_SND);
    multijumpkill = 0;
    combo_max.update_max(combo); // the main thread raises combo_max too
    combo = 0;
}

// A pass: the opening test (player 2 only in two-player matches, and only a live character),
// the enemy loop, the multikill post-pass, then contact, trampolines and the bounds of the
// pass's own character. Inlined into each game pass, so the row's references are constants.
[[gnu::always_inline]] static inline void pass(const player &p, void (*loop)(const player &p))
{
    if (!plays(p) || p.alive == 0) return;
    loop(p);

    if (multikill > 1) {
        multikill_tekst = multikill.get();
        bonus_points += MULTIKILL_BONUS * multikill;
        multik_t = POPUP_SHOWN;
    }
    multikill = 0;

    contact_rules();

    if (p.x >= TRAMP_LEFT_LO && p.x <= TRAMP_LEFT_HI && p.y == TRAMP_Y) launch(p, tramp);
    if (p.x >= TRAMP_RIGHT_LO && p.x <= TRAMP_RIGHT_HI && p.y == TRAMP_Y) launch(p, tramp2);

    if (p.x > X_MAX) p.x = X_MAX;
    if (p.x < 0) p.x = 0;

    sys_collision_pass_done(p.number);
}

void pass_run(const player &p, void (*loop)(const player &p))
{
    pass(p, loop);
}

// Player 1's collision pass; runs inside tavek_go, tav_jump and go_zepka.
void kolizje_tavek()
{
    pass(players[0], enemy_loop);
}

// Player 2's collision pass; runs inside fen_jump and go_zepka, and in two-player matches
// inside tavek_go. Player 2's pass keeps no records.
void kolizje_fenlo()
{
    pass(players[1], enemy_loop);
}
