// main.cpp: the game's entry and match loop.
#include "platform.h"
#include "game.h"
#include "gamepad.h"
#include "startup.h"

// Sets the game up once, then repeats popups, menu and match until the menu asks to leave; each
// match ends with a wait for Enter.
int main(int argc, char **argv)
{
    game_init(game_options(argc, argv));
    for (;;) {
        if (!match_begin()) game_fail("out of memory for the score popups");

        // Declared outside the loop because its last value decides below between leaving and
        // playing.
        menu_result r;
        while ((r = menu_pass()) == MENU_GOING) {
        }
        if (r == MENU_EXIT) {
            unload_datafile(data);
            data = nullptr;
            clear_keybuf();
            return 0;
        }

        pad_menus(false);
        play_start();
        while (play_continues()) play_frame();
        play_end();

        pad_menus(true);
        while (!sys_key(KEY_ENTER)) game_over_pass();
        sys_rest(200);
    }
}
END_OF_MAIN()
