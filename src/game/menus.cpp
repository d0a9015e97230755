// menus.cpp: the menu screens with the title block, and the game-over screen.
//
// The menus run on the main thread between the match reset and play start. Every menu item
// has one number, shared by all screens; Enter acts on the number highlighted when its key
// is read, whichever screen shows, and each screen then pulls the number back among its own
// items when it is drawn. Held keys repeat after the 200 ms rest that follows each one.
#include "platform.h"
#include "game.h"

// Draws text without reading it as a format.
static void text(FONT *f, int x, int y, const char *s)
{
    textprintf_ex(buffer, f, x, y, -1, -1, "%s", s);
}

// A menu item: in the highlight font when it is the highlighted one.
static void item(s32 n, const char *s, int x, int y)
{
    text(fnt(n == menu_wybor ? OBJ_FONT1 : OBJ_FONT2), x, y, s);
}

static void screen_main()
{
    if (menu_wybor <= 0) menu_wybor = 6;
    if (menu_wybor > 6) menu_wybor = 1;
    item(1, "1 Player", 200, 130);
    item(2, "2 Players", 200, 180);
    item(3, "Options", 200, 230);
    item(4, "Help", 200, 280);
    item(5, "Credits", 200, 330);
    item(6, "Exit", 200, 380);
}

// "Back" is the only item of the help and credits screens.
static void back_only()
{
    if (menu_wybor <= 6) menu_wybor = 7;
    if (menu_wybor > 7) menu_wybor = 7;
    item(7, "Back", 200, 380);
}

// The icon legend and the coin formula built from the same icons.
static void screen_help()
{
    back_only();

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

static void screen_credits()
{
    back_only();
    text(font, 10, 130, "Programmer: Varnholt - Dwerl.");
    text(font, 10, 180, "Developed using Quillet and Allegro library.");
    text(font, 10, 230, "Orginal concept of Kolvanta: Vastrum.");
    text(font, 10, 280, "Hoplark is based on Murlowe's flash game: Zumbrel.");
    text(font, 10, 330, "Fonts are from Allegro Font Editor.");
}

// The settings read as the mode in force, not the one Enter would choose.
static void screen_options()
{
    if (menu_wybor <= 6) menu_wybor = 9;
    if (menu_wybor > 9) menu_wybor = 7;
    item(7, "Back", 200, 380);
    item(8, full_sc != 0 ? "Fullscreen" : "Windowed", 200, 230);
    item(9, dzwiek != 0 ? "Sound On" : "Sound Off", 200, 280);
}

static void title_block()
{
    text(fnt(OBJ_FONT2), 225, 30, "Brennix");
    text(fnt(OBJ_FONT1), 210, 70, "Hoplark");
    textprintf_ex(buffer, font, 390, 110, 1, -1, "%s", "v " HOPLARK_VERSION);
    textprintf_ex(buffer, font, 498, 472, makecol(1, 1, 1), makecol(255, 255, 255), "%s",
                  "hoplark.example");
}

bool menu_enter(s32 n)
{
    switch (n) {
    case 1:
    case 2:
        menu_poziom = 0;
        player_1 = n == 1 ? 1 : 0;
        timers_control_start();
        break;
    case 3:
        menu_poziom = 4;
        break;
    case 4:
        menu_poziom = 2;
        break;
    case 5:
        menu_poziom = 3;
        break;
    case 6:
        return false;
    case 7:
        menu_poziom = 1;
        break;
    case 8: {
        // A switch that fails leaves the old mode in force, and the item says so.
        const bool want = full_sc == 0;
        if (sys_set_fullscreen(want)) full_sc = want ? 1 : 0;
        break;
    }
    case 9: {
        // Removing the sound always leaves it off; installing it may find no device.
        const bool want = dzwiek == 0;
        const bool on = sys_set_sound(want);
        dzwiek = want && on ? 1 : 0;
        break;
    }
    default:
        break;
    }
    return true;
}

menu_result menu_pass()
{
    if (sys_close_requested()) return MENU_EXIT; // the window's close button is Exit
    if (menu_poziom == 0) return MENU_PLAY;

    if (sys_key(KEY_DOWN)) {
        ++menu_wybor;
        sys_rest(MENU_REST_MS);
    }
    if (sys_key(KEY_UP)) {
        --menu_wybor;
        sys_rest(MENU_REST_MS);
    }
    if (sys_key(KEY_ENTER)) {
        if (!menu_enter(menu_wybor)) return MENU_EXIT;
        sys_rest(MENU_REST_MS);
    }

    blit(tlo, buffer, 0, 0, 0, 0, GAME_W, GAME_H);
    switch (menu_poziom) {
    case 1:
        screen_main();
        break;
    case 2:
        screen_help();
        break;
    case 3:
        screen_credits();
        break;
    case 4:
        screen_options();
        break;
    default:
        break; // a game mode was just chosen
    }
    title_block();
    sys_present();

    return menu_poziom == 0 ? MENU_PLAY : MENU_GOING;
}

// One pass of the game-over screen, over the last picture of the match.
void game_over_pass()
{
    text(fnt(OBJ_FONT2), 200, 130, "GAME OVER!");
    text(fnt(OBJ_FONT1), 200, 380, "Back");
    sys_present();
}
