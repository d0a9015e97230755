// menus.cpp: the menu screens with the title block, and the game-over screen.
//
// The menus run on the main thread between the match reset and play start. Each screen is
// a table of its items (text, place, what Enter does) that drawing and Enter both read.
// Every menu item has one number, shared by all screens; Enter acts on the number
// highlighted when its key is read, whichever screen shows, and each screen then pulls the
// number back among its own items when it is drawn. Held keys repeat after the rest
// (MENU_REST_MS) that follows each one; the picture a key leads to is shown before that
// rest, not after it. Escape on the help, credits and options screens does what "Back"
// does.
#include "platform.h"
#include "game.h"

#include <algorithm>
#include <iterator>

// Draws text without reading it as a format.
static void text(FONT *f, int x, int y, const char *s)
{
    textprintf_ex(buffer, f, x, y, -1, -1, "%s", s);
}

// ---- the screens' tables ----------------------------------------------------------------

namespace
{

// What Enter does on an item.
enum menu_act {
    ACT_PLAY,       // starts a match: arg is the game mode, player_1's value
    ACT_SCREEN,     // shows screen arg
    ACT_EXIT,       // leaves the game
    ACT_FULLSCREEN, // switches between full screen and a window
    ACT_SOUND,      // removes the sound or installs it again
};

// A menu item. Its number is the one menu_wybor holds, shared by all screens; a setting's
// item reads as the mode in force (its variable), not the one Enter would choose.
struct menu_item {
    s32 number;
    const char *label;            // its text; for a setting, the text while it is off
    const char *label_on;         // a setting's text while it is on; null for the others
    const relaxed<flag> *setting; // a setting's variable; null for the others
    int x, y;                     // its place
    menu_act act;
    s32 arg;
};

// The screens, by menu_poziom.
enum { SCREEN_PLAY, SCREEN_MAIN, SCREEN_HELP, SCREEN_CREDITS, SCREEN_OPTIONS };

// "Back", on the help, credits and options screens (the game-over screen shows it too).
constexpr menu_item BACK = {7, "Back", nullptr, nullptr, 200, 380, ACT_SCREEN, SCREEN_MAIN};

const menu_item main_items[] = {
    {1, "1 Player", nullptr, nullptr, 200, 130, ACT_PLAY, 1},
    {2, "2 Players", nullptr, nullptr, 200, 180, ACT_PLAY, 0},
    {3, "Options", nullptr, nullptr, 200, 230, ACT_SCREEN, SCREEN_OPTIONS},
    {4, "Help", nullptr, nullptr, 200, 280, ACT_SCREEN, SCREEN_HELP},
    {5, "Credits", nullptr, nullptr, 200, 330, ACT_SCREEN, SCREEN_CREDITS},
    {6, "Exit", nullptr, nullptr, 200, 380, ACT_EXIT, 0},
};
const menu_item back_items[] = {BACK};
const menu_item options_items[] = {
    BACK,
    {8, "Windowed", "Fullscreen", &full_sc, 200, 230, ACT_FULLSCREEN, 0},
    {9, "Sound Off", "Sound On", &dzwiek, 200, 280, ACT_SOUND, 0},
};

// The credits, in Allegro's own font.
const struct {
    int x, y;
    const char *text;
} credits[] = {
    {10, 130, "Programmer: Varnholt - Dwerl."},
    {10, 180, "Developed using Quillet and Allegro library."},
    {10, 230, "Orginal concept of Kolvanta: Vastrum."},
    {10, 280, "Hoplark is based on Murlowe's flash game: Zumbrel."},
    {10, 330, "Fonts are from Allegro Font Editor."},
};

// The icon legend and the coin formula built from the same icons.
void help_legend()
{
    draw_sprite(buffer, bmp(OBJ_P_COIN), 50, 150);
    draw_sprite(buffer, bmp(OBJ_P_ZEPKA), 50, 200);
    draw_sprite(buffer, bmp(OBJ_P_TAVEK), 50, 250);
    draw_sprite(buffer, bmp(OBJ_P_TIME), 50, 300);
    draw_sprite(buffer, bmp(OBJ_P_POINTS), 50, 350);

    FONT *f = fnt(OBJ_FONT2);
    text(f, 82, 200, "- killed zepkas");
    text(f, 82, 250, "- highest combo");
    text(f, 82, 300, "- elapsed time");
    text(f, 82, 350, "- other bonus points");
    text(f, 82, 150, "- coins = ((");

    draw_sprite(buffer, bmp(OBJ_P_ZEPKA), 286, 150);
    text(f, 318, 150, "-");
    draw_sprite(buffer, bmp(OBJ_P_TIME), 336, 150);
    text(f, 368, 150, ")*");
    draw_sprite(buffer, bmp(OBJ_P_TAVEK), 401, 150);
    text(f, 431, 150, ")+");
    draw_sprite(buffer, bmp(OBJ_P_POINTS), 476, 150);
}

void credits_text()
{
    for (const auto &c : credits) text(font, c.x, c.y, c.text);
}

// A screen: its items, in the order they are drawn, and what else it shows (drawn after
// the items), if anything.
struct menu_screen {
    const menu_item *items;
    int count;
    void (*extra)();
};
template <size_t N>
constexpr menu_screen with(const menu_item (&items)[N], void (*extra)() = nullptr)
{
    return {items, int(N), extra};
}
const menu_screen screens[] = {
    {nullptr, 0, nullptr},          // SCREEN_PLAY: a game mode was just chosen
    with(main_items),               // SCREEN_MAIN
    with(back_items, help_legend),  // SCREEN_HELP
    with(back_items, credits_text), // SCREEN_CREDITS
    with(options_items),            // SCREEN_OPTIONS
};

// The item numbered n, on whichever screen it is; null for a number no screen has.
const menu_item *item_numbered(s32 n)
{
    for (const menu_screen &sc : screens)
        for (int i = 0; i < sc.count; i++)
            if (sc.items[i].number == n) return &sc.items[i];
    return nullptr;
}

// The screen's selection rule: the number n pulled back among its items (past either end
// it comes in again at the other).
s32 pulled_back(const menu_screen &sc, s32 n)
{
    if (sc.count == 0) return n;
    s32 lo = sc.items[0].number, hi = lo;
    for (int i = 1; i < sc.count; i++) {
        lo = std::min(lo, sc.items[i].number);
        hi = std::max(hi, sc.items[i].number);
    }
    if (n < lo) return hi;
    if (n > hi) return lo;
    return n;
}

// A screen as drawn with item n highlighted: the items, the highlighted one in the
// highlight font, and the rest of the screen.
void draw_screen(const menu_screen &sc, s32 n)
{
    for (int i = 0; i < sc.count; i++) {
        const menu_item &it = sc.items[i];
        const char *s = it.setting && *it.setting != 0 ? it.label_on : it.label;
        text(fnt(it.number == n ? OBJ_FONT1 : OBJ_FONT2), it.x, it.y, s);
    }
    if (sc.extra) sc.extra();
}
} // namespace

static void title_block()
{
    text(fnt(OBJ_FONT2), 225, 30, "Brennix");
    text(fnt(OBJ_FONT1), 210, 70, "Hoplark");
    textprintf_ex(buffer, font, 390, 110, 1, -1, "%s", "v " HOPLARK_VERSION);
    textprintf_ex(buffer, font, 498, 472, makecol(1, 1, 1), makecol(255, 255, 255), "%s",
                  "hoplark.example");
}

// The background, screen sc (none: a game mode was just chosen) with item n highlighted,
// and the title block, into buffer.
static void menu_picture(const menu_screen *sc, s32 n)
{
    blit(tlo, buffer, 0, 0, 0, 0, GAME_W, GAME_H);
    if (sc) draw_screen(*sc, n);
    title_block();
}

// The menu's picture in buffer: the background, the screen menu_poziom names (none once a
// game mode is chosen) with its selection rule applied to menu_wybor, and the title block.
// keep_rule stores the rule's number back in menu_wybor, as the pass's own last draw does;
// the picture shown before a rest leaves menu_wybor as the keys left it, so that a later
// key of the same pass still acts on that number. Main thread, by menu_pass.
static void menu_draw(bool keep_rule)
{
    const s32 shown = menu_poziom;
    const bool screen = shown > SCREEN_PLAY && shown < s32(std::size(screens));
    const s32 n = screen ? pulled_back(screens[shown], menu_wybor) : s32(menu_wybor);
    if (screen && keep_rule) menu_wybor = n;
    menu_picture(screen ? &screens[shown] : nullptr, n);
}

// After a key menu_pass acted on: the picture it led to is shown, then the rest that
// keeps a held key from repeating at once. Main thread.
static void show_and_rest()
{
    menu_draw(false);
    sys_show();
    sys_rest(MENU_REST_MS);
}

// Whether Escape was pressed afresh: down now, and up at the menus' last read of it, so
// that an Escape held from a match, or held on, backs out once at most. Read in every
// pass that shows a screen, the main menu's too, where it does nothing: a press carried
// over into the menus is used up there. Main thread, by menu_pass.
static bool escape_pressed()
{
    const bool down = sys_key(KEY_ESC) != 0;
    const bool fresh = down && menu_esc == 0;
    menu_esc = down ? 1 : 0;
    return fresh;
}

bool menu_enter(s32 n)
{
    const menu_item *it = item_numbered(n);
    if (!it) return true;
    switch (it->act) {
    case ACT_PLAY:
        menu_poziom = SCREEN_PLAY;
        player_1 = it->arg;
        timers_control_start();
        break;
    case ACT_SCREEN:
        menu_poziom = it->arg;
        break;
    case ACT_EXIT:
        return false;
    case ACT_FULLSCREEN: {
        // A switch that fails leaves the old mode in force, and the item says so.
        const bool want = full_sc == 0;
        if (sys_set_fullscreen(want)) full_sc = want ? 1 : 0;
        break;
    }
    case ACT_SOUND: {
        // Removing the sound always leaves it off; installing it may find no device.
        const bool want = dzwiek == 0;
        const bool on = sys_set_sound(want);
        dzwiek = want && on ? 1 : 0;
        break;
    }
    }
    return true;
}

menu_result menu_pass()
{
    if (sys_close_requested()) return MENU_EXIT; // the window's close button is Exit
    if (menu_poziom == SCREEN_PLAY) return MENU_PLAY;

    if (sys_key(KEY_DOWN)) {
        ++menu_wybor;
        show_and_rest();
    }
    if (sys_key(KEY_UP)) {
        --menu_wybor;
        show_and_rest();
    }
    if (sys_key(KEY_ENTER)) {
        if (!menu_enter(menu_wybor)) return MENU_EXIT;
        show_and_rest();
    }
    // Escape, on the screens "Back" leaves: "Back" (the main menu, "1 Player" highlighted).
    // Once a game mode is chosen Escape is left for the play loop's test.
    if (menu_poziom != SCREEN_PLAY && escape_pressed() && menu_poziom != SCREEN_MAIN) {
        menu_wybor = BACK.number;
        menu_enter(BACK.number);
        show_and_rest();
    }

    menu_draw(true);
    sys_present();

    return menu_poziom == SCREEN_PLAY ? MENU_PLAY : MENU_GOING;
}

// One pass of the game-over screen, over the last picture of the match.
void game_over_pass()
{
    text(fnt(OBJ_FONT2), 200, 130, "GAME OVER!");
    text(fnt(OBJ_FONT1), BACK.x, BACK.y, BACK.label);
    sys_present();
}

// Once Enter has left the game-over screen, before its rest: the main menu as the next
// match opens on it (the match reset's screen and item) is shown, so that the menu answers
// the key at once; the next match's reset, its "go" and its menu passes follow the rest
// as ever. Nothing of the game state changes. Main thread, by the game's game-over part.
void game_over_leave_show()
{
    menu_picture(&screens[SCREEN_MAIN], main_items[0].number);
    sys_show();
}
