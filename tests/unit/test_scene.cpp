// Frames of play drawn headless into memory bitmaps and checked by their pixels, the
// per-frame score bookkeeping, and the cloud and popup fade ticks.
#include "fixtures.h"
#include "simmatch.h"
#include "vmachine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>

namespace
{

// Pixels of the box (x, y, w, h), clipped to the screen, that differ between a and b.
int diff(BITMAP *a, BITMAP *b, int x, int y, int w, int h)
{
    int n = 0;
    for (int j = std::max(y, 0); j < std::min(y + h, 480); j++)
        for (int i = std::max(x, 0); i < std::min(x + w, 640); i++)
            if (!same(px(a, i, j), px(b, i, j))) n++;
    return n;
}

// The background alone, with things drawn over it by the caller.
struct picture {
    BITMAP *b = create_bitmap(640, 480);
    picture() { blit(tlo, b, 0, 0, 0, 0, 640, 480); }
    ~picture() { destroy_bitmap(b); }
};

// Text as a popup shows it: rendered into a w x 50 bitmap (clipped there) and laid over.
void popup_text(BITMAP *onto, FONT *f, const char *s, int x, int y, int w)
{
    BITMAP *p = create_bitmap(w, 50);
    clear_to_color(p, mask_color());
    textprintf_ex(p, f, 0, 0, -1, -1, "%s", s);
    draw_sprite(onto, p, x, y);
    destroy_bitmap(p);
}

class Scene : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(sim_setup(HOPLARK_DAT, &why)) << why;
        vclock::reset();
        ran_seed(7);
        compose_background();
        ASSERT_TRUE(popups_create());
        match_reset();
        // Clouds and player 1 out of the picture unless a test brings them in.
        for (int i = 1; i <= 3; i++) {
            chmur_x[i] = -200;
            chmur_y[i] = 50;
        }
        tav_x = -100;
    }
};

// ---- background -------------------------------------------------------------------------

// Where picture p sits in tlo at row y, searching x in [lo, hi]; -1 if nowhere.
int find_in_tlo(BITMAP *p, int y, int lo, int hi)
{
    for (int x = lo; x <= hi; x++) {
        bool ok = true;
        for (int j = 0; ok && j < p->h; j++)
            for (int i = 0; ok && i < p->w; i++) ok = same(px(tlo, x + i, y + j), px(p, i, j));
        if (ok) return x;
    }
    return -1;
}

TEST_F(Scene, BackgroundIsSkyGroundAndTwoSceneryPieces)
{
    BITMAP *brick = bmp(OBJ_BRICK), *t1 = bmp(OBJ_TLO1), *t2 = bmp(OBJ_TLO2);
    BITMAP *sky = create_bitmap(1, 1);
    clear_to_color(sky, makecol(128, 192, 192));
    std::set<int> places;
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        ran_seed(seed);
        compose_background();
        const int x1 = find_in_tlo(t1, 348, 0, 80), x2 = find_in_tlo(t2, 384, 320, 510);
        ASSERT_GE(x1, 0);
        ASSERT_GE(x2, 0);
        places.insert(x1 * 1000 + x2);
        int wrong = 0;
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 640; x++) {
                rgb want = px(sky, 0, 0);
                if (y >= 416)
                    want = px(brick, x % 32, (y - 416) % 32);
                else if (x >= x1 && x < x1 + t1->w && y >= 348)
                    want = px(t1, x - x1, y - 348);
                else if (x >= x2 && x < x2 + t2->w && y >= 384)
                    want = px(t2, x - x2, y - 384);
                if (!same(px(tlo, x, y), want)) wrong++;
            }
        EXPECT_EQ(wrong, 0);
    }
    EXPECT_GT(places.size(), 1u) << "the scenery never moves";
    destroy_bitmap(sky);
}

// ---- scene items ------------------------------------------------------------------------

struct sprite_case {
    const char *what;
    std::function<void()> set;
    int obj; // -1: nothing may show at (x, y)
    int x, y;
    bool flip;
};

TEST_F(Scene, SpritesShowWhereAndHowTheirStateSays)
{
    auto enemy = [](s32 frame, flag alive) {
        ktory = 1;
        zep_zyje[1] = alive;
        zep_x[1] = 300;
        zep_y[1] = 385;
        klatka_g = frame;
    };
    auto fen = [](s32 mode, flag up, flag left) {
        player_1 = mode;
        fen_x = 400;
        fen_y = 300;
        gora_fen = up;
        lewo_fen = left;
    };
    const sprite_case cases[] = {
        {"enemy at frame 5", [&] { enemy(5, 1); }, OBJ_ZEPKA, 300, 385, false},
        {"enemy at frame 6", [&] { enemy(6, 1); }, OBJ_ZEPKA, 300, 385, true},
        {"enemy at frame 10", [&] { enemy(10, 1); }, OBJ_ZEPKA, 300, 385, true},
        {"dead enemy", [&] { enemy(0, 0); }, -1, 300, 385, false},
        {"left trampoline at rest", [] { tramp = 0; }, OBJ_TRAMP0, 0, 368, false},
        {"left trampoline pressed", [] { tramp = 3; }, OBJ_TRAMP1, 0, 368, false},
        {"right trampoline pressed", [] { tramp2 = 1; }, OBJ_TRAMP1, 608, 368, false},
        {"player 2 in one-player mode", [&] { fen(1, 0, 0); }, -1, 400, 300, false},
        {"player 2 in two-player mode", [&] { fen(0, 0, 0); }, OBJ_FENLO, 400, 300, false},
        {"player 2 jumping left", [&] { fen(0, 1, 1); }, OBJ_FENLO_J, 400, 300, true},
        {"player 1 second walking frame",
         [] {
             tav_x = 150;
             tav_y = 385;
             klatka = 1;
         },
         OBJ_TAVEK_G, 150, 385, false},
        {"player 1 jumping, facing left",
         [] {
             tav_x = 150;
             tav_y = 200;
             gora = 1;
             klatka = 1;
             lewo = 1;
         },
         OBJ_TAVEK_J, 150, 200, true},
    };
    for (const sprite_case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.set();
        play_frame();

        BITMAP *s = bmp(c.obj >= 0 ? c.obj : OBJ_ZEPKA);
        picture plain, flipped;
        draw_sprite(plain.b, s, c.x, c.y);
        draw_sprite_h_flip(flipped.b, s, c.x, c.y);
        picture none;
        if (c.obj < 0) {
            EXPECT_EQ(diff(buffer, none.b, c.x, c.y, s->w, s->h), 0);
            continue;
        }
        BITMAP *want = c.flip ? flipped.b : plain.b;
        BITMAP *other = c.flip ? plain.b : flipped.b;
        ASSERT_GT(diff(want, other, c.x, c.y, s->w, s->h), 0) << "the picture is symmetric";
        EXPECT_EQ(diff(buffer, want, c.x, c.y, s->w, s->h), 0);
    }
}

// A crowd that stands still is drawn frame after frame from what the frame kept of it; it
// still turns with the animation counter, and shows a change of place or a death at once.
TEST_F(Scene, StillEnemyFollowsEveryChange)
{
    BITMAP *s = bmp(OBJ_ZEPKA);
    struct step {
        s32 x, klatka_g;
        flag alive;
    };
    const step steps[] = {{300, 5, 1}, {300, 5, 1}, {300, 5, 1}, {300, 6, 1}, {300, 6, 1},
                          {300, 6, 1}, {301, 6, 1}, {301, 6, 1}, {301, 6, 0}, {301, 6, 1}};
    ktory = 1;
    zep_y[1] = 385;
    for (size_t k = 0; k < std::size(steps); k++) {
        zep_x[1] = steps[k].x;
        klatka_g = steps[k].klatka_g;
        zep_zyje[1] = steps[k].alive;
        play_frame();
        picture want;
        if (steps[k].alive) {
            if (steps[k].klatka_g > 5)
                draw_sprite_h_flip(want.b, s, steps[k].x, 385);
            else
                draw_sprite(want.b, s, steps[k].x, 385);
        }
        EXPECT_EQ(diff(buffer, want.b, 290, 385, 52, 31), 0) << "frame " << k;
    }
}

TEST_F(Scene, PressedTrampolineShowsForTenFrames)
{
    tramp = 10;
    picture pressed, rest;
    draw_sprite(pressed.b, bmp(OBJ_TRAMP1), 0, 368);
    draw_sprite(rest.b, bmp(OBJ_TRAMP0), 0, 368);
    for (int f = 1; f <= 11; f++) {
        play_frame();
        EXPECT_EQ(diff(buffer, f <= 10 ? pressed.b : rest.b, 0, 368, 32, 48), 0) << "frame " << f;
    }
    EXPECT_EQ(tramp, 0);
}

TEST_F(Scene, CloudsGrowMoreOpaqueWithTheirNumber)
{
    BITMAP *c = bmp(OBJ_CHMUR);
    for (int i = 1; i <= 3; i++) {
        chmur_x[i] = 150 * i;
        chmur_y[i] = 150;
    }
    play_frame();
    // Distance from the sky, summed over the cloud's own pixels.
    long dist[4] = {};
    for (int i = 1; i <= 3; i++)
        for (int y = 0; y < c->h; y++)
            for (int x = 0; x < c->w; x++) {
                if (getpixel(c, x, y) == mask_color()) continue;
                rgb a = px(buffer, 150 * i + x, 150 + y), s = px(tlo, 150 * i + x, 150 + y);
                dist[i] += std::abs(a.r - s.r) + std::abs(a.g - s.g) + std::abs(a.b - s.b);
            }
    EXPECT_GT(dist[1], 0);
    EXPECT_LT(dist[1], dist[2]);
    EXPECT_LT(dist[2], dist[3]);
}

// Frame after frame the clouds wander, overlap, leave the screen and come back, and the
// sky drawn under everything else is always the background with the three clouds laid
// over it afresh, never a trace of where they were.
TEST_F(Scene, CloudsLeaveNoTraceAsTheyMove)
{
    BITMAP *c = bmp(OBJ_CHMUR);
    std::srand(5);
    s32 x[4] = {0, 100, 130, 150}, y[4] = {0, 120, 130, 110};
    for (int f = 0; f < 300; f++) {
        for (int i = 1; i <= 3; i++) {
            if (f % 50 == 49) {
                x[i] = std::rand() % 800 - 100; // a jump, as a wrap or a new match makes
                y[i] = 100 + std::rand() % 54;
            } else if (std::rand() % 3 == 0) {
                x[i] += std::rand() % 3 - 1;
                y[i] = std::clamp(y[i] + std::rand() % 3 - 1, 100, 153);
            }
            chmur_x[i] = x[i];
            chmur_y[i] = y[i];
        }
        play_frame();
        picture want;
        for (int i = 1; i <= 3; i++) {
            set_trans_blender(0, 0, 0, 100 * i - 50);
            draw_trans_sprite(want.b, c, x[i], y[i]);
        }
        // The band the clouds stay in, below the HUD and clear of everything else.
        ASSERT_EQ(diff(buffer, want.b, 0, 100, 640, 100), 0) << "frame " << f;
    }
}

// ---- texts: popups, combo, HUD, height markers ------------------------------------------

struct text_case {
    const char *what;
    std::function<void()> set;
    const char *text; // nullptr: the box of `absent` shows the background only
    int font;         // OBJ_FONT1, OBJ_FONT2, or 0 for the built-in font
    int x, y;
    int popup_w; // > 0: drawn as a popup of this width
    const char *absent = nullptr;
};

TEST_F(Scene, TextsShowTheirValuesInTheirForms)
{
    const text_case cases[] = {
        {"first multikill of 3 is a record",
         [] {
             multik_t = 255;
             multikill_tekst = 3;
             multikill_max = 3;
         },
         "Multikill: 30!", OBJ_FONT1, 10, 200, 300},
        {"multikill below the record",
         [] {
             multik_t = 255;
             multikill_tekst = 2;
             multikill_max = 3;
         },
         "Multikill: 20", OBJ_FONT2, 10, 200, 300},
        {"multijumpkill of 2, the record",
         [] {
             multijumpk_t = 255;
             multijumpkill_tekst = 2;
             multijumpkill_max = 2;
         },
         "Multijumpkill 200!", OBJ_FONT1, 10, 100, 500},
        {"multijumpkill below the record",
         [] {
             multijumpk_t = 255;
             multijumpkill_tekst = 2;
             multijumpkill_max = 4;
         },
         "Multijumpkill 200", OBJ_FONT2, 10, 100, 500},
        {"air kill at y 285, the highest",
         [] {
             jumpk_t = 255;
             jumpkill = 285;
             jumpkill_max = 285;
         },
         "Jumpkill: 100!", OBJ_FONT1, 10, 150, 300},
        {"air kill below the highest",
         [] {
             jumpk_t = 255;
             jumpkill = 300;
             jumpkill_max = 285;
         },
         "Jumpkill: 85", OBJ_FONT2, 10, 150, 300},
        {"combo 2 under a highest of 5",
         [] {
             combo = 2;
             combo_max = 5;
         },
         "Combo 2", OBJ_FONT2, 250, 150, 0},
        {"combo 5 equal to the highest",
         [] {
             combo = 5;
             combo_max = 5;
         },
         "Combo 5!", OBJ_FONT1, 250, 150, 0},
        {"combo 1 shows nothing", [] { combo = 1; }, nullptr, OBJ_FONT2, 250, 150, 0, "Combo 1"},
        {"coins next to their icon",
         [] {
             kills = 12;
             czas = 2;
             combo_max = 3;
             bonus_points = 5;
         },
         "35", OBJ_FONT2, 42, 52, 0},
        {"height markers on the ground at match start", [] {}, "-0", 0, 0, 417, 0},
        {"right height marker cut by the edge", [] {}, "0-----", 0, 610, 417, 0},
    };
    for (const text_case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.set();
        play_frame();

        FONT *f = c.font ? fnt(c.font) : font;
        const int colour = c.font ? -1 : makecol(255, 0, 0);
        const char *s = c.text ? c.text : c.absent;
        // The box reaches past the text to catch a "!" or digit too many.
        int w = text_length(f, s) + 16, h = text_height(f);
        if (c.popup_w) {
            w = c.popup_w;
            h = 50;
        }
        picture want;
        if (!c.text) {
            EXPECT_EQ(diff(buffer, want.b, c.x, c.y, w, h), 0);
            continue;
        }
        if (c.popup_w)
            popup_text(want.b, f, s, c.x, c.y, c.popup_w);
        else
            textprintf_ex(want.b, f, c.x, c.y, colour, -1, "%s", s);
        ASSERT_GT(diff(want.b, tlo, c.x, c.y, w, h), 0);
        EXPECT_EQ(diff(buffer, want.b, c.x, c.y, w, h), 0);
    }
}

TEST_F(Scene, PopupBlendsWithItsOpacity)
{
    multikill_tekst = 2;
    multikill_max = 3; // plain form
    BITMAP *ref = create_bitmap(300, 50);
    clear_to_color(ref, mask_color());
    textprintf_ex(ref, fnt(OBJ_FONT2), 0, 0, -1, -1, "%s", "Multikill: 20");

    for (int a : {64, 128, 192}) {
        SCOPED_TRACE(a);
        multik_t = a;
        play_frame();
        int checked = 0;
        for (int y = 0; y < 50; y++)
            for (int x = 0; x < 300; x++) {
                if (getpixel(ref, x, y) == mask_color()) continue;
                rgb f = px(ref, x, y), bg = px(tlo, 10 + x, 200 + y),
                    got = px(buffer, 10 + x, 200 + y);
                auto mix = [a](int fg, int b) { return b + (fg - b) * a / 255; };
                // 16-bit colour keeps 5 or 6 bits a channel, and the blender 1/32 steps.
                EXPECT_NEAR(got.r, mix(f.r, bg.r), 12);
                EXPECT_NEAR(got.g, mix(f.g, bg.g), 12);
                EXPECT_NEAR(got.b, mix(f.b, bg.b), 12);
                if (std::abs(f.r - bg.r) + std::abs(f.g - bg.g) + std::abs(f.b - bg.b) > 96)
                    checked++;
            }
        ASSERT_GT(checked, 0) << "the text's colours are too close to the sky";
    }
    destroy_bitmap(ref);
}

TEST_F(Scene, HeightMarkersClimbOnePixelAFrame)
{
    jumpkill_max = 285; // a new record 100 pixels above the ground
    for (int f = 0; f < 99; f++) play_frame();
    EXPECT_EQ(jumpkill_pokaz, 286);
    play_frame();
    EXPECT_EQ(jumpkill_pokaz, 285);
    play_frame();
    EXPECT_EQ(jumpkill_pokaz, 285);

    picture want;
    textprintf_ex(want.b, font, 0, 317, makecol(255, 0, 0), -1, "%s", "-100");
    EXPECT_EQ(diff(buffer, want.b, 0, 317, 48, 8), 0);
}

// ---- per-frame bookkeeping --------------------------------------------------------------

TEST_F(Scene, CoinRuleEndsTheMatchOneFrameLate)
{
    struct {
        s32 kills, czas, combo, combo_max, bonus;
        s32 coins;
        bool ends;
    } cases[] = {
        {0, 1, 0, 1, 0, -1, false},  // match start
        {0, 9, 0, 1, 0, -9, false},  // -9 is still in play
        {0, 10, 0, 1, 0, -10, true}, // 18 s into play without a kill
        {3, 5, 0, 4, -2, -10, true},
        {0, 2, 3, 1, 0, -6, false}, // the running combo raises the multiplier first
        {4, 10, 5, 1, 20, -10, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.coins);
        SetUp();
        kills = c.kills;
        czas = c.czas;
        combo = c.combo;
        combo_max = c.combo_max;
        bonus_points = c.bonus;

        play_frame();
        EXPECT_EQ(punkty, c.coins);
        EXPECT_EQ(tav_zyje, 1) << "the rule reads the previous frame's coins";
        play_frame();
        EXPECT_EQ(tav_zyje, c.ends ? 0 : 1);
        EXPECT_EQ(play_continues(), !c.ends);
    }
}

TEST_F(Scene, PopupFadeTakes255Ticks)
{
    jumpk_t = 255;
    multik_t = 10;
    multijumpk_t = 0;
    for (int i = 0; i < 10; i++) pokaztekst_tim();
    EXPECT_EQ(jumpk_t, 245);
    EXPECT_EQ(multik_t, 0);
    EXPECT_EQ(multijumpk_t, 0);

    // Triggered again while fading: 255 ticks from now, not from the first trigger.
    jumpk_t = 255;
    for (int i = 0; i < 254; i++) pokaztekst_tim();
    EXPECT_EQ(jumpk_t, 1);
    pokaztekst_tim();
    EXPECT_EQ(jumpk_t, 0);
    pokaztekst_tim();
    EXPECT_EQ(jumpk_t, 0);
    EXPECT_EQ(multik_t, 0);
}

// ---- clouds -----------------------------------------------------------------------------

TEST_F(Scene, CloudsCrossAndComeBackAtNewHeights)
{
    struct {
        timer_proc tick;
        int i, rate;
        double crossing; // seconds from x = -64 to past the right edge
    } cases[] = {{chmur1_go, 1, 10, 70.5}, {chmur2_go, 2, 20, 35.25}, {chmur3_go, 3, 30, 23.5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.i);
        vclock::reset();
        chmur_x[c.i] = -64;
        chmur_y[c.i] = 0;
        sys_install_int(c.tick, BPS_TO_TIMER(c.rate));

        vclock::advance_to(vclock::secs(c.crossing - 0.01));
        EXPECT_EQ(chmur_x[c.i], 640);
        EXPECT_EQ(chmur_y[c.i], 0);
        vclock::advance_to(vclock::secs(c.crossing + 0.01));
        EXPECT_EQ(chmur_x[c.i], -64);

        std::set<s32> heights;
        for (int k = 1; k <= 20; k++) {
            s32 y = chmur_y[c.i];
            EXPECT_GE(y, 10);
            EXPECT_LE(y, 100);
            heights.insert(y);
            vclock::advance_to(vclock::secs(c.crossing * (k + 1) + 0.01));
            EXPECT_EQ(chmur_x[c.i], -64);
        }
        EXPECT_GT(heights.size(), 1u);
    }
}

} // namespace
