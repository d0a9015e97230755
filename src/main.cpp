// main.cpp: the game's entry and match loop.
#include "clock.h"
#include "game.h"
#include "startup.h"

int main()
{
    game_init();
    for (;;) {
        if (!match_begin()) game_fail("out of memory for the score popups");

        menu_result r;
        while ((r = menu_pass()) == MENU_GOING) {
        }
        if (r == MENU_EXIT) {
            unload_datafile(data);
            data = nullptr;
            clear_keybuf();
            return 0;
        }

        play_start();
        while (play_continues()) play_frame();
        play_end();

        while (!sys_key(KEY_ENTER)) game_over_pass();
        sys_rest(200);
    }
}
END_OF_MAIN()
