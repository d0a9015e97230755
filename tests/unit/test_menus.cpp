// The menu loop pass by pass on the virtual clock: the shared item numbers, each screen's
// selection rule, the Enter and Escape actions and the 200 ms rests; what a pass draws, and
// the picture a key leads to shown before its rest.
#include "fixtures.h"
#include "simmatch.h"
#include "vmachine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

// Puts the menu state, the virtual clock and the background into a known start for each test. The
// table tests also call SetUp themselves before every row, so one row's keys, counters and
// settings don't reach the next.
class Menus : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(sim_setup(HOPLARK_DAT, &why)) << why;
        vclock::reset();
        // Must come before compose_background, which places the scenery by random numbers; the
        // fixed seed gives the same background on each run.
        ran_seed(3);
        compose_background();
        match_reset();
        // Windowed with sound on is the start from which the tests work out the expected settings
        // after a number of switches.
        full_sc = 0;
        dzwiek = 1;
    }
};

enum : unsigned { DOWN = 1, UP = 2, ENTER = 4, ESC = 8 };

// The menu as a pass finds it: the screen, the highlighted item and the keys held.
void set_menu(s32 screen, s32 item, unsigned keys)
{
    menu_poziom = screen;
    menu_wybor = item;
    vclock::set_key(KEY_DOWN, keys & DOWN);
    vclock::set_key(KEY_UP, keys & UP);
    vclock::set_key(KEY_ENTER, keys & ENTER);
    vclock::set_key(KEY_ESC, keys & ESC);
}

struct menu_case {
    const char *what;
    s32 screen, item;
    unsigned keys; // held through every pass
    int passes;
    menu_result result; // of the last pass
    s32 to_screen, to_item;
    int rests; // 200 ms rests taken
    int display_switches, sound_switches;
    s32 mode; // player_1 after the passes; -1: a game mode was not chosen
};

TEST_F(Menus, KeysMoveTheHighlightAndEnterActs)
{
    const menu_case cases[] = {
        {"main: no key", 1, 3, 0, 1, MENU_GOING, 1, 3, 0, 0, 0, -1},
        {"main: Down", 1, 3, DOWN, 1, MENU_GOING, 1, 4, 1, 0, 0, -1},
        {"main: Down on Exit wraps", 1, 6, DOWN, 1, MENU_GOING, 1, 1, 1, 0, 0, -1},
        {"main: Up on 1 Player wraps", 1, 1, UP, 1, MENU_GOING, 1, 6, 1, 0, 0, -1},
        {"main: Down and Up", 1, 2, DOWN | UP, 1, MENU_GOING, 1, 2, 2, 0, 0, -1},
        {"options: Down on Sound wraps", 4, 9, DOWN, 1, MENU_GOING, 4, 7, 1, 0, 0, -1},
        {"options: Up on Back wraps", 4, 7, UP, 1, MENU_GOING, 4, 9, 1, 0, 0, -1},
        {"options: Up on Sound", 4, 9, UP, 1, MENU_GOING, 4, 8, 1, 0, 0, -1},
        {"help: Up stays on Back", 2, 7, UP, 1, MENU_GOING, 2, 7, 1, 0, 0, -1},
        {"help: Down stays on Back", 2, 7, DOWN, 1, MENU_GOING, 2, 7, 1, 0, 0, -1},
        {"credits: Up stays on Back", 3, 7, UP, 1, MENU_GOING, 3, 7, 1, 0, 0, -1},
        {"credits: Down stays on Back", 3, 7, DOWN, 1, MENU_GOING, 3, 7, 1, 0, 0, -1},
        {"Options opens on Sound", 1, 3, ENTER, 1, MENU_GOING, 4, 9, 1, 0, 0, -1},
        {"Help opens on Back", 1, 4, ENTER, 1, MENU_GOING, 2, 7, 1, 0, 0, -1},
        {"Credits opens on Back", 1, 5, ENTER, 1, MENU_GOING, 3, 7, 1, 0, 0, -1},
        {"Back returns to 1 Player", 3, 7, ENTER, 1, MENU_GOING, 1, 1, 1, 0, 0, -1},
        {"Enter held on Back, then on 1 Player", 2, 7, ENTER, 2, MENU_PLAY, 0, 1, 2, 0, 0, 1},
        {"1 Player", 1, 1, ENTER, 1, MENU_PLAY, 0, 1, 1, 0, 0, 1},
        {"Down and Enter: 2 Players", 1, 1, DOWN | ENTER, 1, MENU_PLAY, 0, 2, 2, 0, 0, 0},
        {"Exit leaves without a rest", 1, 6, ENTER, 1, MENU_EXIT, 1, 6, 0, 0, 0, -1},
        {"options: Up and Enter on Back act as Exit", 4, 7, UP | ENTER, 1, MENU_EXIT, 4, 6, 1, 0, 0,
         -1},
        {"help: Down and Enter on Back switch the display", 2, 7, DOWN | ENTER, 1, MENU_GOING, 2, 7,
         2, 1, 0, -1},
        {"main: Up and Enter on 1 Player act on no item", 1, 1, UP | ENTER, 1, MENU_GOING, 1, 6, 2,
         0, 0, -1},
        {"options: display", 4, 8, ENTER, 1, MENU_GOING, 4, 8, 1, 1, 0, -1},
        {"options: sound", 4, 9, ENTER, 1, MENU_GOING, 4, 9, 1, 0, 1, -1},
        // Escape does what "Back" does, on the screens that have it, and nothing on the main
        // menu; it is read after Enter.
        {"main: Escape does nothing", 1, 6, ESC, 1, MENU_GOING, 1, 6, 0, 0, 0, -1},
        {"help: Escape", 2, 7, ESC, 1, MENU_GOING, 1, 1, 1, 0, 0, -1},
        {"credits: Escape", 3, 7, ESC, 1, MENU_GOING, 1, 1, 1, 0, 0, -1},
        {"options: Escape on the display item", 4, 8, ESC, 1, MENU_GOING, 1, 1, 1, 0, 0, -1},
        {"options: Escape on Sound", 4, 9, ESC, 1, MENU_GOING, 1, 1, 1, 0, 0, -1},
        {"help: Up and Escape still give 1 Player", 2, 7, UP | ESC, 1, MENU_GOING, 1, 1, 2, 0, 0,
         -1},
        {"main: Enter on Help, then Escape", 1, 4, ENTER | ESC, 1, MENU_GOING, 1, 1, 2, 0, 0, -1},
        {"main: 1 Player with Escape leaves it to play", 1, 1, ENTER | ESC, 1, MENU_PLAY, 0, 1, 1,
         0, 0, 1},
    };
    const int64_t rest = vclock::ms(200);
    for (const menu_case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        set_menu(c.screen, c.item, c.keys);

        menu_result r = MENU_GOING;
        for (int p = 0; p < c.passes; p++) r = menu_pass();

        EXPECT_EQ(r, c.result);
        EXPECT_EQ(menu_poziom, c.to_screen);
        EXPECT_EQ(menu_wybor, c.to_item);
        EXPECT_EQ(vclock::now(), c.rests * rest);
        // Each rest is preceded by the picture its key led to; each pass but Exit's ends
        // with its own.
        EXPECT_EQ(vclock::presents(),
                  uint64_t(c.rests + (c.result == MENU_EXIT ? c.passes - 1 : c.passes)));
        EXPECT_EQ(vclock::fullscreen_calls(), c.display_switches);
        EXPECT_EQ(int(full_sc), c.display_switches % 2);
        EXPECT_EQ(vclock::fullscreen(), c.display_switches % 2 == 1);
        EXPECT_EQ(vclock::sound_calls(), c.sound_switches);
        EXPECT_EQ(int(dzwiek), 1 - c.sound_switches % 2);
        if (c.mode >= 0) {
            EXPECT_EQ(player_1, c.mode);
            EXPECT_EQ(vclock::period(tavek_go), 5965);
        } else {
            EXPECT_FALSE(vclock::installed(tavek_go));
        }
    }
}

// Enter stays held throughout and nothing is reset between passes, so each pass switches the
// current setting once more.
TEST_F(Menus, SettingsSwitchBackAndForth)
{
    menu_poziom = 4;
    menu_wybor = 8;
    vclock::set_key(KEY_ENTER, true);
    menu_pass();
    menu_pass();
    EXPECT_EQ(int(full_sc), 0);
    EXPECT_FALSE(vclock::fullscreen());
    EXPECT_EQ(vclock::fullscreen_calls(), 2);

    // Moved by hand to the sound item, since no arrow key is held.
    menu_wybor = 9;
    menu_pass();
    EXPECT_EQ(int(dzwiek), 0);
    EXPECT_FALSE(vclock::sound_on());
    menu_pass();
    EXPECT_EQ(int(dzwiek), 1);
    EXPECT_TRUE(vclock::sound_on());
}

TEST_F(Menus, HeldEscapeBacksOutOnceAndNotOnTheScreensAfter)
{
    // Escape held from the match that it ended: the main menu takes it and does nothing, and
    // the options screen opened meanwhile stays until Escape is let go and pressed again.
    vclock::set_key(KEY_ESC, true);
    EXPECT_EQ(menu_pass(), MENU_GOING);
    menu_wybor = 3;
    vclock::set_key(KEY_ENTER, true);
    menu_pass();
    vclock::set_key(KEY_ENTER, false);
    menu_pass();
    EXPECT_EQ(menu_poziom, 4);
    vclock::set_key(KEY_ESC, false);
    menu_pass();
    EXPECT_EQ(menu_poziom, 4);
    vclock::set_key(KEY_ESC, true);
    menu_pass();
    EXPECT_EQ(menu_poziom, 1);
    EXPECT_EQ(menu_wybor, 1);
}

// ---- the picture shown before a rest ----------------------------------------------------

// Every picture presented, with the time it was presented at.
struct presented {
    int64_t t;
    BITMAP *picture;
};
std::vector<presented> shown_log;
void log_present()
{
    BITMAP *b = create_bitmap(640, 480);
    blit(buffer, b, 0, 0, 0, 0, 640, 480);
    shown_log.push_back({vclock::now(), b});
}
void clear_log()
{
    for (presented &p : shown_log) destroy_bitmap(p.picture);
    shown_log.clear();
}
int differing(BITMAP *a, BITMAP *b)
{
    int n = 0;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
            if (!same(px(a, x, y), px(b, x, y))) n++;
    return n;
}

TEST_F(Menus, PictureAKeyLeadsToIsShownBeforeItsRest)
{
    struct look {
        int at_ms;
        s32 screen, item; // the picture: what a pass with no key draws for these
    };
    struct {
        const char *what;
        s32 screen, item;
        unsigned keys;
        std::vector<look> looks; // every picture presented in one pass
    } cases[] = {
        {"main: Down", 1, 3, DOWN, {{0, 1, 4}, {200, 1, 4}}},
        {"main: Down on Exit, shown wrapped", 1, 6, DOWN, {{0, 1, 1}, {200, 1, 1}}},
        {"main: Down and Up", 1, 3, DOWN | UP, {{0, 1, 4}, {200, 1, 3}, {400, 1, 3}}},
        {"Options opens on Sound", 1, 3, ENTER, {{0, 4, 9}, {200, 4, 9}}},
        // The picture follows the selection rule while Enter acts on the number Up left.
        {"options: Up and Enter on Back act as Exit", 4, 7, UP | ENTER, {{0, 4, 9}}},
        {"help: Down and Enter on Back", 2, 7, DOWN | ENTER, {{0, 2, 7}, {200, 2, 7}, {400, 2, 7}}},
        {"options: Escape", 4, 8, ESC, {{0, 1, 1}, {200, 1, 1}}},
        {"main: no key, no rest", 1, 2, 0, {{0, 1, 2}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BITMAP *> want;
        for (const look &l : c.looks) {
            SetUp();
            menu_poziom = l.screen;
            menu_wybor = l.item;
            menu_pass();
            BITMAP *b = create_bitmap(640, 480);
            blit(buffer, b, 0, 0, 0, 0, 640, 480);
            want.push_back(b);
        }

        SetUp();
        set_menu(c.screen, c.item, c.keys);
        vclock::set_present_hook(log_present);
        menu_pass();
        vclock::set_present_hook(nullptr);

        ASSERT_EQ(shown_log.size(), c.looks.size());
        for (size_t i = 0; i < c.looks.size(); i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(shown_log[i].t, vclock::ms(c.looks[i].at_ms));
            EXPECT_EQ(differing(shown_log[i].picture, want[i]), 0);
        }
        clear_log();
        for (BITMAP *b : want) destroy_bitmap(b);
    }
}

TEST_F(Menus, LeavingGameOverShowsTheMenuTheNextMatchOpensOn)
{
    // The picture the first pass of a new match draws, with no key.
    menu_pass();
    BITMAP *want = create_bitmap(640, 480);
    blit(buffer, want, 0, 0, 0, 0, 640, 480);

    // As a match leaves the menu state: a game mode chosen, the highlight where it was.
    SetUp();
    menu_poziom = 0;
    menu_wybor = 2;
    clear_to_color(buffer, makecol(40, 80, 160));
    game_over_leave_show();
    EXPECT_EQ(vclock::presents(), 1u);
    EXPECT_EQ(vclock::now(), 0);
    EXPECT_EQ(differing(buffer, want), 0);
    EXPECT_EQ(menu_poziom, 0);
    EXPECT_EQ(menu_wybor, 2);
    destroy_bitmap(want);
}

// ---- what a pass draws ------------------------------------------------------------------

struct shown {
    const char *text;
    int font; // OBJ_FONT1, OBJ_FONT2, or 0 for the built-in font
    int x, y;
};

// Boxes of the title block texts, which are drawn last and may overlap an item's box.
bool in_title(int x, int y)
{
    // The right and bottom edges are exclusive, so a box at x 225 with width 100 ends at pixel
    // 324.
    auto in = [x, y](FONT *f, const char *s, int tx, int ty) {
        return x >= tx && x < tx + text_length(f, s) && y >= ty && y < ty + text_height(f);
    };
    return in(fnt(OBJ_FONT2), "Brennix", 225, 30) || in(fnt(OBJ_FONT1), "Hoplark", 210, 70) ||
           in(font, "v " HOPLARK_VERSION, 390, 110);
}

// Pixels of the text's box (past the text by 16 pixels) that differ from the background
// with only this text drawn on it in font f.
int mismatch(const shown &s, FONT *f)
{
    BITMAP *want = create_bitmap(640, 480);
    blit(tlo, want, 0, 0, 0, 0, 640, 480);
    // Colour -1 draws the font in its own colours, and background -1 leaves the pixels around the
    // letters as they were.
    textprintf_ex(want, f, s.x, s.y, -1, -1, "%s", s.text);
    FONT *f1 = fnt(OBJ_FONT1), *f2 = fnt(OBJ_FONT2);
    // The wider of the two fonts sets the box, so a check against either font covers the same
    // area. The 16 extra pixels catch surplus characters.
    const int w = std::max(text_length(f1, s.text), text_length(f2, s.text)) + 16;
    // Menu lines can stand 50 pixels apart, so a taller box would take in the next item and count
    // it as a mismatch.
    const int h = std::min(std::max(text_height(f1), text_height(f2)), 50);
    int n = 0;
    for (int y = s.y; y < std::min(s.y + h, 480); y++)
        for (int x = s.x; x < std::min(s.x + w, 640); x++)
            if (!in_title(x, y) && !same(px(buffer, x, y), px(want, x, y))) n++;
    destroy_bitmap(want);
    return n;
}

void expect_shown(const std::vector<shown> &texts)
{
    for (const shown &s : texts) {
        SCOPED_TRACE(s.text);
        // The built-in font has no highlighted counterpart, so there is no second font to rule
        // out.
        if (s.font == 0) {
            EXPECT_EQ(mismatch(s, font), 0);
            continue;
        }
        FONT *f = fnt(s.font), *other = fnt(s.font == OBJ_FONT1 ? OBJ_FONT2 : OBJ_FONT1);
        EXPECT_EQ(mismatch(s, f), 0);
        // Without this, a text that looked alike in both fonts would pass whichever was used.
        EXPECT_GT(mismatch(s, other), 0) << "drawn in the wrong font";
    }
}

// Holds no keys, so a pass only draws. The item numbers 3, 4 and 5 on the sub-screens are those
// left by the main menu, and must show that screen's opening item highlighted.
TEST_F(Menus, HighlightedItemIsDrawnInTheHighlightFont)
{
    struct {
        s32 screen, item;
        flag full, sound;
        std::vector<shown> texts;
    } cases[] = {
        {1,
         4,
         0,
         1,
         {{"1 Player", OBJ_FONT2, 200, 130},
          {"2 Players", OBJ_FONT2, 200, 180},
          {"Options", OBJ_FONT2, 200, 230},
          {"Help", OBJ_FONT1, 200, 280},
          {"Credits", OBJ_FONT2, 200, 330},
          {"Exit", OBJ_FONT2, 200, 380}}},
        {4,
         3, // just opened from "Options"
         0,
         1,
         {{"Windowed", OBJ_FONT2, 200, 230},
          {"Sound On", OBJ_FONT1, 200, 280},
          {"Back", OBJ_FONT2, 200, 380}}},
        {4,
         8,
         1,
         0,
         {{"Fullscreen", OBJ_FONT1, 200, 230},
          {"Sound Off", OBJ_FONT2, 200, 280},
          {"Back", OBJ_FONT2, 200, 380}}},
        {3,
         5,
         0,
         1,
         {{"Back", OBJ_FONT1, 200, 380},
          {"Programmer: Varnholt - Dwerl.", 0, 10, 130},
          {"Fonts are from Allegro Font Editor.", 0, 10, 330}}},
        // The last legend line reaches down into "Back" here, so only a legend line is checked.
        {2, 4, 0, 1, {{"- elapsed time", OBJ_FONT2, 82, 300}}},
    };
    for (const auto &c : cases) {
        // Screen and item as one number: screen 4, item 8 is traced as 48.
        SCOPED_TRACE(c.screen * 10 + c.item);
        SetUp();
        menu_poziom = c.screen;
        menu_wybor = c.item;
        full_sc = c.full;
        dzwiek = c.sound;
        EXPECT_EQ(menu_pass(), MENU_GOING);
        EXPECT_EQ(vclock::presents(), 1u);
        expect_shown(c.texts);
    }
}

TEST_F(Menus, GameOverWritesOverTheLastFrame)
{
    // Whatever the last frame was stays; only the two texts are written over it.
    BITMAP *want = create_bitmap(640, 480);
    // Stripes 8 rows high, one every 16 rows, make any clearing or redrawing of the background
    // show up as wrong pixels.
    for (int y = 0; y < 480; y += 16) rectfill(buffer, 0, y, 639, y + 7, makecol(40, 80, 160));
    // Copied before the pass runs, because the pass draws into buffer itself.
    blit(buffer, want, 0, 0, 0, 0, 640, 480);
    textprintf_ex(want, fnt(OBJ_FONT2), 200, 130, -1, -1, "%s", "GAME OVER!");
    textprintf_ex(want, fnt(OBJ_FONT1), 200, 380, -1, -1, "%s", "Back");

    game_over_pass();
    EXPECT_EQ(vclock::presents(), 1u);
    int wrong = 0;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
            if (!same(px(buffer, x, y), px(want, x, y))) wrong++;
    // The whole screen is compared, so a stray pixel anywhere fails, not just one near the texts.
    EXPECT_EQ(wrong, 0);
    destroy_bitmap(want);
}

} // namespace
