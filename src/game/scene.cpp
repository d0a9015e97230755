// scene.cpp: the background, one frame of play (its rules: the coin rule, the spawn
// re-timing, the coins and the counters; then its pictures: the HUD, the popups and the
// characters), and the cloud and popup fade ticks.
//
// The play loop on the main thread draws frames as fast as it can; nothing here waits.
// Everything that moves is moved by timer callbacks, so a frame draws whatever values it
// finds, reading each shared value once where a step uses it more than once.
#include "platform.h"
#include "steps.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

// ---- background ---------------------------------------------------------------------------

// The background with the clouds laid over it, as every frame of play begins. The clouds
// move a pixel at a time 10 to 30 times a second while frames are drawn far more often, so
// the picture is kept between frames and only the clouds' old and new places are drawn
// again when they move. Main thread only; null if it could not be made (the frame then
// draws the background and clouds itself).
static BITMAP *sky = nullptr;
static bool sky_drawn = false; // sky holds the background and sky_cloud at sky_x, sky_y
static BITMAP *sky_cloud = nullptr;
static s32 sky_x[4], sky_y[4];

static void sky_renew()
{
    if (!sky) sky = create_bitmap_ex(bitmap_color_depth(tlo), tlo->w, tlo->h);
    sky_drawn = false;
}

// Composed once at start-up: sky, two rows of bricks, and the two scenery pieces standing on
// the ground at random x. The copies are opaque; the scenery carries the sky colour itself.
void compose_background()
{
    clear_to_color(tlo, makecol(128, 192, 192));

    BITMAP *brick = bmp(OBJ_BRICK);
    for (int x = 0; x <= GAME_W; x += 32) {
        for (int y = 416; y <= GAME_H; y += 32) blit(brick, tlo, 0, 0, x, y, brick->w, brick->h);
    }

    BITMAP *t1 = bmp(OBJ_TLO1);
    s32 x1 = ran(0, 80);
    blit(t1, tlo, 0, 0, x1, 348, t1->w, t1->h);

    BITMAP *t2 = bmp(OBJ_TLO2);
    s32 x2 = ran(320, 510);
    blit(t2, tlo, 0, 0, x2, 384, t2->w, t2->h);

    sky_renew();
}

// ---- clouds -------------------------------------------------------------------------------

// Cloud layout, a step of every match reset on the main thread. The cloud ticks may be
// running (from the second match on); they move a cloud with a compare-and-swap, so a
// position written here is never overwritten by a tick that read the older one.
void chmur_layout()
{
    for (int i = 1; i <= CLOUDS; i++) {
        chmur_x[i] = ran(CLOUD_X_LO, CLOUD_X_HI);
        chmur_y[i] = ran(CLOUD_Y_LO, CLOUD_Y_HI);
    }
}

// One step of cloud i: a pixel to the right; just past the right edge it goes back beyond
// the left edge at a new height.
static void chmur_step(int i)
{
    bool wrapped = false;
    chmur_x[i].update([&wrapped](s32 x) {
        wrapped = x + 1 > GAME_W;
        return wrapped ? s32(CLOUD_BACK_X) : s32(x + 1);
    });
    if (wrapped) chmur_y[i] = ran(CLOUD_Y_LO, CLOUD_Y_HI);
}

// Cloud ticks. Called by the timer thread 10, 20 and 30 times a second (CLOUD_RATE times 1,
// 2 and 3) from the first play
// start of the process until it ends (never removed).
void chmur1_go()
{
    chmur_step(1);
}
void chmur2_go()
{
    chmur_step(2);
}
void chmur3_go()
{
    chmur_step(3);
}

// Popup fade tick. Called by the timer thread 100 times a second from the first play start
// on (never removed): each popup's opacity falls by one, down to 0. A collision pass may
// set a counter to 255 at the same time; the decrement never writes over that.
void pokaztekst_tim()
{
    jumpk_t.count_down();
    multik_t.count_down();
    multijumpk_t.count_down();
}

// ---- one frame of play ----------------------------------------------------------------------

// Draws text without reading it as a format.
static void text(BITMAP *b, FONT *f, int x, int y, const char *s)
{
    textprintf_ex(b, f, x, y, -1, -1, "%s", s);
}

// A popup: its text (the record form in the highlight font) rendered afresh into its own
// bitmap and laid translucently over the frame. Nothing else reads the popup bitmaps, so
// one that does not show is left as it is. Outside its text the popup holds only the mask
// colour, which a translucent draw leaves out, so the draw is clipped to the text: the same
// pixels, without visiting the empty rest of the popup.
static void popup(BITMAP *pop, s32 opacity, bool record, const char *s, int x, int y)
{
    FONT *f = fnt(record ? OBJ_FONT1 : OBJ_FONT2);
    clear_to_color(pop, mask_color());
    text(pop, f, 0, 0, s);
    set_trans_blender(0, 0, 0, opacity);
    const int w = std::min(text_length(f, s), pop->w), h = std::min(text_height(f), pop->h);
    int cl, ct, cr, cb;
    get_clip_rect(buffer, &cl, &ct, &cr, &cb);
    if (w > 0 && h > 0) {
        set_clip_rect(buffer, std::max(cl, x), std::max(ct, y), std::min(cr, x + w - 1),
                      std::min(cb, y + h - 1));
        if (buffer->cl < buffer->cr && buffer->ct < buffer->cb)
            draw_trans_sprite(buffer, pop, x, y);
    }
    set_clip_rect(buffer, cl, ct, cr, cb);
}

// Steps 1-4: the background, then the clouds, each more opaque than the one before: 50,
// 150 and 250 out of 255. The background holds no mask-colour pixel (sky, bricks and opaque
// scenery), so a plain copy draws exactly what a masked sprite draw would, without testing
// every pixel; and it covers the whole buffer, which needs no clearing first. A popup
// bitmap is cleared when its popup is drawn.
static void background()
{
    BITMAP *cloud = bmp(OBJ_CHMUR);
    s32 cx[4], cy[4];
    for (xyz = 1; xyz <= 3; ++xyz) {
        cx[xyz] = chmur_x[xyz];
        cy[xyz] = chmur_y[xyz];
    }
    auto draw_clouds = [&](BITMAP *into) {
        for (int i = 1; i <= 3; i++) {
            set_trans_blender(0, 0, 0, 100 * i - 50);
            draw_trans_sprite(into, cloud, cx[i], cy[i]);
        }
    };
    const bool sky_fits = sky && sky->w >= buffer->w && sky->h >= buffer->h;
    if (sky_fits) {
        if (!sky_drawn || cloud != sky_cloud) {
            blit(tlo, sky, 0, 0, 0, 0, tlo->w, tlo->h);
            draw_clouds(sky);
        } else if (!std::equal(cx + 1, cx + 4, sky_x + 1) ||
                   !std::equal(cy + 1, cy + 4, sky_y + 1)) {
            // Where the clouds were, the background again; then the clouds where they are.
            for (int i = 1; i <= 3; i++)
                blit(tlo, sky, sky_x[i], sky_y[i], sky_x[i], sky_y[i], cloud->w, cloud->h);
            draw_clouds(sky);
        } else {
            set_trans_blender(0, 0, 0, 250); // as the last cloud leaves it
        }
        std::copy(cx, cx + 4, sky_x);
        std::copy(cy, cy + 4, sky_y);
        sky_drawn = true;
        sky_cloud = cloud;
        blit(sky, buffer, 0, 0, 0, 0, buffer->w, buffer->h);
    } else {
        if (tlo->w < buffer->w || tlo->h < buffer->h) clear_bitmap(buffer);
        blit(tlo, buffer, 0, 0, 0, 0, tlo->w, tlo->h);
        draw_clouds(buffer);
    }
}

// Steps 5-6: the trampolines, pressed while their counters run.
static void trampolines()
{
    draw_sprite(buffer, bmp(tramp != 0 ? OBJ_TRAMP1 : OBJ_TRAMP0), 0, 368);
    draw_sprite(buffer, bmp(tramp2 != 0 ? OBJ_TRAMP1 : OBJ_TRAMP0), 608, 368);
}

// Steps 8-10: the score popups, multikill, multijumpkill, jumpkill, each while it shows.
static void score_popups(popup_draw popup)
{
    char s[64];
    if (const s32 a = multik_t; a != 0) {
        const s32 n = multikill_tekst;
        const bool rec = n >= multikill_max;
        snprintf(s, sizeof s, rec ? "Multikill: %i!" : "Multikill: %i", int(n * MULTIKILL_BONUS));
        popup(punktacja_mk, a, rec, s, 10, 200);
    }
    if (const s32 a = multijumpk_t; a != 0) {
        const s32 n = multijumpkill_tekst;
        const bool rec = n >= multijumpkill_max;
        snprintf(s, sizeof s, rec ? "Multijumpkill %i!" : "Multijumpkill %i",
                 int(n * MULTIJUMPKILL_BONUS));
        popup(punktacja_mjk, a, rec, s, 10, 100);
    }
    if (const s32 a = jumpk_t; a != 0) {
        const s32 y = jumpkill;
        const bool rec = y <= jumpkill_max;
        snprintf(s, sizeof s, rec ? "Jumpkill: %i!" : "Jumpkill: %i", int(GROUND_Y - y));
        popup(punktacja_jk, a, rec, s, 10, 150);
    }
}

// Step 11: the height markers, where they have climbed to.
static void height_markers()
{
    const s32 p = jumpkill_pokaz;
    const int red = makecol(255, 0, 0);
    textprintf_ex(buffer, font, 0, p + 32, red, -1, "-%i", int(GROUND_Y - p));
    textprintf_ex(buffer, font, 610, p + 32, red, -1, "%i-----", int(GROUND_Y - p));
}

// Step 12: the combo text, with "!" while the combo is the match's highest.
static void combo_text()
{
    if (const s32 c = combo; c > 1) {
        if (c < combo_max)
            textprintf_ex(buffer, fnt(OBJ_FONT2), 250, 150, -1, -1, "Combo %i", int(c));
        else
            textprintf_ex(buffer, fnt(OBJ_FONT1), 250, 150, -1, -1, "Combo %i!", int(c));
    }
}

// Step 14: the dead-enemy marker.
static void dead_marker()
{
    draw_sprite(buffer, bmp(OBJ_ZEPKA_D), zep_die_x, zep_die_y);
}

// Steps 16-17: each character in the match: the jump image while airborne, else the
// walking frame; mirrored when it faces left (the images face right).
static void characters()
{
    for (const player &p : players) {
        if (!plays(p)) continue;
        const s32 x = p.x, y = p.y;
        const bool airborne = p.airborne != 0, frame2 = p.frame == 1, left = p.left != 0;
        BITMAP *b = bmp(airborne ? p.jump : frame2 ? p.walk : p.stand);
        if (left)
            draw_sprite_h_flip(buffer, b, x, y);
        else
            draw_sprite(buffer, b, x, y);
    }
}

// Step 19: the HUD icons.
static void hud_icons()
{
    draw_sprite(buffer, bmp(OBJ_P_COIN), 10, 52);
    draw_sprite(buffer, bmp(OBJ_P_ZEPKA), 10, 10);
    draw_sprite(buffer, bmp(OBJ_P_TAVEK), 310, 10);
    draw_sprite(buffer, bmp(OBJ_P_TIME), 160, 10);
    draw_sprite(buffer, bmp(OBJ_P_POINTS), 460, 10);
}

static void number(int x, int y, s32 v)
{
    textprintf_ex(buffer, fnt(OBJ_FONT2), x, y, -1, -1, "%i", int(v));
}

// Step 21: the HUD numbers, 32 pixels right of their icons.
static void hud_numbers()
{
    number(192, 10, czas);
    number(342, 10, combo_max);
    number(42, 10, kills);
    number(42, 52, punkty);
    number(492, 10, bonus_points);
}

// ---- what a frame decides ------------------------------------------------------------------

// Step 7: the coin rule, on the coins of the previous frame: the match ends at the next loop
// test.
static void coin_rule()
{
    if (punkty <= COINS_END) tav_zyje = 0;
}

// Step 11: the height markers climb a pixel per frame towards the highest air kill.
static void height_markers_climb()
{
    if (jumpkill_pokaz > jumpkill_max) --jumpkill_pokaz;
}

// Step 18: the highest combo of the match kept up with the combo.
static void combo_max_upkeep()
{
    combo_max.update_max(combo);
}

// Step 20: coins = (kills - time) * highest combo + bonus points, wrapping as 32-bit
// integers. The kills, the combo and the bonus points are scored by the collision passes
// (stomp); the coins are worked out here, every frame, because the time tick lowers them
// too.
static void coins()
{
    const s32 k = kills, c = czas, m = combo_max, b = bonus_points;
    punkty = s32(uint32_t(uint32_t(k) - uint32_t(c)) * uint32_t(m) + uint32_t(b));
}

// The rules of a frame, in their order, all before its drawing: no drawing step reads a
// value that a rule after it would change into one drawn differently. The coin rule still
// reads the previous frame's coins (step 20 comes after it); the combo text's test
// combo < combo_max comes out the same whether or not the upkeep has raised combo_max to
// combo; the height markers and the HUD numbers were always drawn after their rules.
static void frame_rules()
{
    coin_rule();            // 7
    height_markers_climb(); // 11
    spawn_retime();         // 13
    combo_max_upkeep();     // 18
    coins();                // 20
}

// Step 23, after the frame is shown: the trampoline counters count shown frames, and the
// trampolines are drawn pressed while their counters run. A collision pass that sets one to
// TRAMP_FRAMES meanwhile is never undone by this decrement.
static void trampoline_counters()
{
    tramp.count_down();
    tramp2.count_down();
}

// ---- what a frame draws ---------------------------------------------------------------------

// The pictures of a frame, steps 1-21, with the background, the popups and the enemies
// drawn by the parts given.
static void frame_draw(const frame_parts &parts)
{
    parts.background();        // 1-4
    trampolines();             // 5-6
    score_popups(parts.popup); // 8-10
    height_markers();          // 11
    combo_text();              // 12
    dead_marker();             // 14
    parts.enemies();           // 15
    characters();              // 16-17
    hud_icons();               // 19
    hud_numbers();             // 21
}

// One frame: its rules, its pictures, the frame to the display (step 22), then the
// trampoline counters.
void frame_run(const frame_parts &parts)
{
    frame_rules();
    frame_draw(parts);
    sys_present();
    trampoline_counters();
}

// One frame of play, on the main thread, called by the play loop as often as it can.
void play_frame()
{
    frame_run({background, popup, draw_enemies});
}
