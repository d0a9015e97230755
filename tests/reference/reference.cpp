// reference.cpp: the plain loops of the enemy walk tick, the collision passes and the
// enemy drawing, with copies of the player ticks and of the frame that use them. This is
// the code the game's faster versions must match outcome for outcome and pixel for pixel.
#include "reference.h"

#include "platform.h"

#include <cstdint>
#include <cstdio>

namespace
{
// The character a pass is made for.
struct pass_actor {
    relaxed<s32> &x, &y, &phase;
    relaxed<flag> &left, &alive;
    bool records; // player 1's pass keeps the match's kill records up to date
};
} // namespace

// The stomp zone: the sprites touch or overlap sideways and the character's feet lie
// from the enemy's top edge down to 18 rows below it.
static bool stomps(s32 x, s32 y, s32 zx, s32 zy)
{
    return x + 32 >= zx && zx + 32 >= x && y + 32 >= zy && y + 32 <= zy + 18;
}

// The three death zones: enemy above (two rules, by facing) or at about the same height.
static bool killed_by(s32 x, s32 y, bool facing_left, s32 zx, s32 zy)
{
    bool above = y + 15 >= zy + 19 && zy + 32 >= y;
    if (!facing_left && above && x + 32 >= zx && x + 8 <= zx + 32) return true;
    if (facing_left && above && x + 23 >= zx && zx + 32 >= x) return true;
    return x + 32 >= zx && zx + 32 >= x && y + 32 >= zy + 19 && y + 16 <= zy + 32;
}

static void stomp(pass_actor &a, s32 i)
{
    const s32 zy = zep_y[i];
    zep_zyje[i] = 0;
    ++kills;
    a.phase = 25; // bounce
    ++combo;
    zep_die_x = zep_x[i].get();
    zep_die_y = zy;
    sys_play_sample(OBJ_KILL);
    ++multikill;
    if (zy <= 384) {
        // an air kill: height bonus, and from the second in a row the multijumpkill bonus
        jumpkill = zy;
        bonus_points += 385 - zy;
        jumpk_t = 255;
        ++multijumpkill;
        if (multijumpkill > 1) {
            multijumpkill_tekst = multijumpkill.get();
            bonus_points += 100 * multijumpkill;
            multijumpk_t = 255;
        }
    } else {
        multijumpkill = 0; // a kill on the ground ends the air-kill chain
    }
}

static void record_upkeep()
{
    if (jumpkill < jumpkill_max) jumpkill_max = jumpkill.get();
    if (multikill > multikill_max) multikill_max = multikill.get();
    if (multijumpkill > multijumpkill_max) multijumpkill_max = multijumpkill.get();
}

// The enemy loop and the multikill post-pass.
static void enemy_loop(pass_actor &a)
{
    // Nothing in the loop moves the character or changes its facing.
    const s32 x = a.x, y = a.y;
    const bool facing_left = a.left != 0;
    const s32 n = ktory;
    for (s32 i = 1; i <= n; i++) {
        if (zep_zyje[i] != 0 && stomps(x, y, zep_x[i], zep_y[i])) stomp(a, i);
        if (a.records) record_upkeep();
        // A death does not end the loop: the dead character can still stomp a later enemy.
        if (zep_zyje[i] != 0 && killed_by(x, y, facing_left, zep_x[i], zep_y[i])) a.alive = 0;
    }

    if (multikill > 1) {
        multikill_tekst = multikill.get();
        bonus_points += 10 * multikill;
        multik_t = 255;
    }
    multikill = 0;
}

// Head bounces and side pushes between the two characters, the same four rules in both
// passes, in two-player matches while player 2 lives.
static void contact_rules()
{
    if (player_1 != 0 || fen_zyje == 0) return;

    // player 1 on top
    if (tav_y + 32 == fen_y && fen_x - 32 <= tav_x && tav_x <= fen_x + 32) {
        skocz_y = 0;
        sys_play_sample(OBJ_JUMP);
        skocz_y_fen = 101;
        multijumpkill = 0;
    }
    // player 2 on top
    if (fen_y + 32 == tav_y && fen_x - 32 <= tav_x && tav_x <= fen_x + 32) {
        skocz_y_fen = 0;
        sys_play_sample(OBJ_JUMP);
        skocz_y = 101;
        multijumpkill = 0;
    }
    // player 1 on the left, touching and overlapping in height
    if (tav_x + 32 == fen_x && tav_y + 32 > fen_y && fen_y + 32 >= tav_y) {
        ++fen_x;
        --tav_x;
    }
    // player 2 on the left
    if (fen_x + 32 == tav_x && tav_y + 32 > fen_y && fen_y + 32 >= tav_y) {
        --fen_x;
        ++tav_x;
    }
}

static void launch(pass_actor &a, relaxed<s32> &counter)
{
    a.phase = -100;
    counter = 10; // the play loop counts it down once per frame
    sys_play_sample(OBJ_TRAMP_SND);
    multijumpkill = 0;
    combo_max.update_max(combo); // the main thread raises combo_max too
    combo = 0;
}

// The tail of a pass: contact, trampolines, then the bounds of the pass's own character.
static void pass_tail(pass_actor &a)
{
    contact_rules();

    if (a.x >= -10 && a.x <= 32 && a.y == 337) launch(a, tramp);
    if (a.x > 575 && a.x <= 650 && a.y == 337) launch(a, tramp2);

    if (a.x > 608) a.x = 608;
    if (a.x < 0) a.x = 0;
}

void ref_kolizje_tavek()
{
    if (tav_zyje == 0) return;
    pass_actor a{tav_x, tav_y, skocz_y, lewo, tav_zyje, true};
    enemy_loop(a);
    pass_tail(a);
    if (collision_pass_watch) collision_pass_watch(1);
}

// Player 2's collision pass; runs inside fen_jump and go_zepka, and in two-player matches
// inside tavek_go. Player 2's pass keeps no records.
void ref_kolizje_fenlo()
{
    if (player_1 != 0 || fen_zyje == 0) return;
    pass_actor a{fen_x, fen_y, skocz_y_fen, lewo_fen, fen_zyje, false};
    enemy_loop(a);
    pass_tail(a);
    if (collision_pass_watch) collision_pass_watch(2);
}

// ---- walk tick ----

void ref_go_zepka()
{
    ++klatka_g;
    if (klatka_g > 10) klatka_g = 0;

    const s32 n = ktory;
    for (s32 i = 1; i <= n; i++) {
        if (zep_zyje[i] == 0) continue;
        if (zep_y[i] == GROUND_Y) {
            if (zep_lewo[i] == 0) ++zep_x[i];
            if (zep_lewo[i] == 1) --zep_x[i];
            if (zep_x[i] > 608) zep_lewo[i] = 1;
            if (zep_x[i] < 0) zep_lewo[i] = 0;
        } else {
            ++zep_y[i];
        }
    }

    ref_kolizje_tavek();
    ref_kolizje_fenlo();
}

// ---- player ticks ----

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
void ref_tavek_go()
{
    if (tav_zyje == 0) {
        sys_remove_int(ref_tavek_go);
        sys_play_sample(OBJ_DIE); // the rest of this last call still runs
    }
    control_half(licz, klatka, tav_x, lewo, gora, skocz_y, KEY_RIGHT, KEY_LEFT, KEY_UP,
                 ref_tav_jump);
    ref_kolizje_tavek();

    if (player_1 != 0) return;

    if (fen_zyje == 0) sys_play_sample(OBJ_DIE); // again on every call until play ends
    control_half(licz_fen, klatka_fen, fen_x, lewo_fen, gora_fen, skocz_y_fen, KEY_D, KEY_A, KEY_W,
                 ref_fen_jump);
    ref_kolizje_fenlo();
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
void ref_tav_jump()
{
    jump_step(skocz_y, tav_y, gora, ref_tav_jump);
    ref_kolizje_tavek();
}

// Player 2's jump tick. As tav_jump, for player 2; installed in two-player matches only.
void ref_fen_jump()
{
    jump_step(skocz_y_fen, fen_y, gora_fen, ref_fen_jump);
    ref_kolizje_fenlo();
}

// ---- frame ----

void ref_draw_enemies()
{
    draw_sprite(buffer, bmp(OBJ_ZEPKA_D), zep_die_x, zep_die_y);

    // Enemies in index order; the shared animation counter mirrors them all at once.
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
}

// Draws text without reading it as a format.
static void text(BITMAP *b, FONT *f, int x, int y, const char *s)
{
    textprintf_ex(b, f, x, y, -1, -1, "%s", s);
}

// A popup: its text (the record form in the highlight font) rendered into its own bitmap
// and laid translucently over the frame.
static void popup(BITMAP *pop, s32 opacity, bool record, const char *s, int x, int y)
{
    text(pop, fnt(record ? OBJ_FONT1 : OBJ_FONT2), 0, 0, s);
    set_trans_blender(0, 0, 0, opacity);
    draw_trans_sprite(buffer, pop, x, y);
}

// A character: the jump image while airborne, else the walking frame; mirrored when it
// faces left (the images face right).
static void draw_character(s32 x, s32 y, bool airborne, bool frame2, bool left, int stand, int walk,
                           int jump)
{
    BITMAP *b = bmp(airborne ? jump : frame2 ? walk : stand);
    if (left)
        draw_sprite_h_flip(buffer, b, x, y);
    else
        draw_sprite(buffer, b, x, y);
}

static void number(int x, int y, s32 v)
{
    textprintf_ex(buffer, fnt(OBJ_FONT2), x, y, -1, -1, "%i", int(v));
}

// One frame of play, on the main thread, called by the play loop as often as it can.
void ref_play_frame()
{
    const int mask = mask_color();

    // The popups are written afresh on every frame they show.
    clear_to_color(punktacja_mjk, mask);
    clear_to_color(punktacja_mk, mask);
    clear_to_color(punktacja_jk, mask);

    clear_bitmap(buffer);
    draw_sprite(buffer, tlo, 0, 0);

    // Clouds, each more opaque than the one before: 50, 150 and 250 out of 255.
    BITMAP *cloud = bmp(OBJ_CHMUR);
    for (xyz = 1; xyz <= 3; ++xyz) {
        const s32 i = xyz;
        set_trans_blender(0, 0, 0, 100 * i - 50);
        draw_trans_sprite(buffer, cloud, chmur_x[i], chmur_y[i]);
    }

    // Trampolines, pressed while their counters run.
    draw_sprite(buffer, bmp(tramp != 0 ? OBJ_TRAMP1 : OBJ_TRAMP0), 0, 368);
    draw_sprite(buffer, bmp(tramp2 != 0 ? OBJ_TRAMP1 : OBJ_TRAMP0), 608, 368);

    // Coin rule, on the coins of the previous frame: the match ends at the next loop test.
    if (punkty <= -10) tav_zyje = 0;

    // Score popups: multikill, multijumpkill, jumpkill.
    char s[64];
    if (const s32 a = multik_t; a != 0) {
        const s32 n = multikill_tekst;
        const bool rec = n >= multikill_max;
        snprintf(s, sizeof s, rec ? "Multikill: %i!" : "Multikill: %i", int(n * 10));
        popup(punktacja_mk, a, rec, s, 10, 200);
    }
    if (const s32 a = multijumpk_t; a != 0) {
        const s32 n = multijumpkill_tekst;
        const bool rec = n >= multijumpkill_max;
        snprintf(s, sizeof s, rec ? "Multijumpkill %i!" : "Multijumpkill %i", int(n * 100));
        popup(punktacja_mjk, a, rec, s, 10, 100);
    }
    if (const s32 a = jumpk_t; a != 0) {
        const s32 y = jumpkill;
        const bool rec = y <= jumpkill_max;
        snprintf(s, sizeof s, rec ? "Jumpkill: %i!" : "Jumpkill: %i", int(GROUND_Y - y));
        popup(punktacja_jk, a, rec, s, 10, 150);
    }

    // Height markers: they climb a pixel per frame towards the highest air kill.
    if (jumpkill_pokaz > jumpkill_max) --jumpkill_pokaz;
    {
        const s32 p = jumpkill_pokaz;
        const int red = makecol(255, 0, 0);
        textprintf_ex(buffer, font, 0, p + 32, red, -1, "-%i", int(GROUND_Y - p));
        textprintf_ex(buffer, font, 610, p + 32, red, -1, "%i-----", int(GROUND_Y - p));
    }

    // Combo text, with "!" while the combo is the match's highest.
    if (const s32 c = combo; c > 1) {
        if (c < combo_max)
            textprintf_ex(buffer, fnt(OBJ_FONT2), 250, 150, -1, -1, "Combo %i", int(c));
        else
            textprintf_ex(buffer, fnt(OBJ_FONT1), 250, 150, -1, -1, "Combo %i!", int(c));
    }

    spawn_retime();

    ref_draw_enemies();

    draw_character(tav_x, tav_y, gora != 0, klatka == 1, lewo != 0, OBJ_TAVEK, OBJ_TAVEK_G,
                   OBJ_TAVEK_J);
    if (player_1 == 0)
        draw_character(fen_x, fen_y, gora_fen != 0, klatka_fen == 1, lewo_fen != 0, OBJ_FENLO,
                       OBJ_FENLO_G, OBJ_FENLO_J);

    combo_max.update_max(combo);

    // HUD: icons, then the numbers 32 pixels right of them.
    draw_sprite(buffer, bmp(OBJ_P_COIN), 10, 52);
    draw_sprite(buffer, bmp(OBJ_P_ZEPKA), 10, 10);
    draw_sprite(buffer, bmp(OBJ_P_TAVEK), 310, 10);
    draw_sprite(buffer, bmp(OBJ_P_TIME), 160, 10);
    draw_sprite(buffer, bmp(OBJ_P_POINTS), 460, 10);

    // Coins = (kills - time) * highest combo + bonus points, wrapping as 32-bit integers.
    {
        const s32 k = kills, c = czas, m = combo_max, b = bonus_points;
        punkty = s32(uint32_t(uint32_t(k) - uint32_t(c)) * uint32_t(m) + uint32_t(b));
    }

    number(192, 10, czas);
    number(342, 10, combo_max);
    number(42, 10, kills);
    number(42, 52, punkty);
    number(492, 10, bonus_points);

    sys_present();

    // Trampoline counters count frames; a collision pass that sets one to 10 meanwhile
    // is never undone by this decrement.
    tramp.count_down();
    tramp2.count_down();
}
