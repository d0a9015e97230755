// reference.cpp: the plain loops of the enemy walk tick, the collision passes, the enemy
// drawing, the background and the popups. This is the code the game's faster versions must
// match outcome for outcome and pixel for pixel: none of it shares the crowd index, the sky
// picture or the popup clipping. Every other rule is the game's own, run around these loops
// (steps.h).
#include "reference.h"

#include "platform.h"
#include "steps.h"

// ---- collision passes ----

// Every enemy 1 ... ktory in increasing number; player 1's pass brings the records up to
// date after every enemy.
static void every_enemy(const player &p)
{
    // Nothing in the loop moves the character or changes its facing.
    const s32 x = p.x, y = p.y;
    const bool facing_left = p.left != 0, records = p.records;
    const s32 n = ktory;
    for (s32 i = 1; i <= n; i++) {
        if (zep_zyje[i] != 0 && stomps(x, y, zep_x[i], zep_y[i])) stomp(p, i, nullptr);
        if (records) record_upkeep();
        // A death does not end the loop: the dead character can still stomp a later enemy.
        if (zep_zyje[i] != 0 && killed_by(x, y, facing_left, zep_x[i], zep_y[i])) p.alive = 0;
    }
}

void ref_kolizje_tavek()
{
    pass_run(players[0], every_enemy);
}

void ref_kolizje_fenlo()
{
    pass_run(players[1], every_enemy);
}

// ---- walk tick ----

// Every live enemy 1 ... ktory makes the game's own step (enemy_step, rules.h), in increasing
// number, with no index to keep; then both passes.
void ref_go_zepka()
{
    ++klatka_g;
    if (klatka_g > 10) klatka_g = 0;

    const s32 n = ktory;
    for (s32 i = 1; i <= n; i++) {
        if (zep_zyje[i] == 0) continue;
        enemy_step(zep_x[i], zep_y[i], zep_lewo[i]);
    }

    ref_kolizje_tavek();
    ref_kolizje_fenlo();
}

// ---- player ticks ----

// The players' rows with the reference's jump ticks and passes in place of the game's.
static constexpr player with_ticks(const player &p, void (*jump_tick)(), void (*pass)())
{
    player twin = p;
    twin.jump_tick = jump_tick;
    twin.pass = pass;
    return twin;
}
static constexpr player ref_players[2] = {
    with_ticks(players[0], ref_tav_jump, ref_kolizje_tavek),
    with_ticks(players[1], ref_fen_jump, ref_kolizje_fenlo),
};

void ref_tavek_go()
{
    control_tick(ref_players, ref_tavek_go);
}

void ref_tav_jump()
{
    jump_tick(ref_players[0]);
}

void ref_fen_jump()
{
    jump_tick(ref_players[1]);
}

// ---- frame ----

// Every live enemy in index order; the shared animation counter mirrors them all at once.
void ref_draw_enemies()
{
    BITMAP *z = bmp(OBJ_ZEPKA);
    const bool mirrored = klatka_g > 5;
    const s32 n = ktory;
    for (s32 i = 1; i <= n; i++) {
        if (zep_zyje[i] == 0) continue;
        if (mirrored)
            draw_sprite_h_flip(buffer, z, zep_x[i], zep_y[i]);
        else
            draw_sprite(buffer, z, zep_x[i], zep_y[i]);
    }
}

// The popups cleared, the buffer cleared, the background as a masked sprite and the clouds,
// each more opaque than the one before: 50, 150 and 250 out of 255.
static void plain_background()
{
    const int mask = mask_color();
    clear_to_color(punktacja_mjk, mask);
    clear_to_color(punktacja_mk, mask);
    clear_to_color(punktacja_jk, mask);

    clear_bitmap(buffer);
    draw_sprite(buffer, tlo, 0, 0);

    BITMAP *cloud = bmp(OBJ_CHMUR);
    for (xyz = 1; xyz <= 3; ++xyz) {
        const s32 i = xyz;
        set_trans_blender(0, 0, 0, 100 * i - 50);
        draw_trans_sprite(buffer, cloud, chmur_x[i], chmur_y[i]);
    }
}

// A popup: its text (the record form in the highlight font) rendered into its own bitmap,
// cleared at the start of the frame, and the whole bitmap laid translucently over the frame.
static void plain_popup(BITMAP *pop, s32 opacity, bool record, const char *s, int x, int y)
{
    textprintf_ex(pop, fnt(record ? OBJ_FONT1 : OBJ_FONT2), 0, 0, -1, -1, "%s", s);
    set_trans_blender(0, 0, 0, opacity);
    draw_trans_sprite(buffer, pop, x, y);
}

void ref_play_frame()
{
    frame_run({plain_background, plain_popup, ref_draw_enemies});
}
