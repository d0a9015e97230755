// main.cpp: the game's entry and match loop.
#include "platform.h"
#include "game.h"
#include "gamepad.h"
#include "idle_inhibit.h"
#include "startup.h"

int main(int argc, char **argv)
{
    game_init(game_options(argc, argv));
    for (;;) {
        if (!match_begin()) game_fail("out of memory for the score popups");

        menu_result r;
        while ((r = menu_pass()) == MENU_GOING) {
        }
        if (r == MENU_EXIT) game_quit();

        pad_menus(false);
        play_start();
        idle_inhibit_begin();
        while (play_continues() && !sys_close_requested()) play_frame();
        play_end();
        idle_inhibit_end();
        if (sys_close_requested()) game_quit();

        pad_menus(true);
        while (!sys_key(KEY_ENTER) && !sys_close_requested()) game_over_pass();
        if (sys_close_requested()) game_quit();
        sys_rest(MENU_REST_MS);
    }
}
END_OF_MAIN()
