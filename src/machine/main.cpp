// main.cpp: the game's entry and match loop: the game's own parts of a match (the menu
// loop, the play loop, the game-over screen) around the steps that match_run takes.
#include "platform.h"
#include "game.h"
#include "gamepad.h"
#include "idle_inhibit.h"
#include "startup.h"

// The menu's passes until a game mode is chosen (then the pads play) or Exit.
static bool menus()
{
    menu_result r;
    while ((r = menu_pass()) == MENU_GOING) {
    }
    if (r == MENU_EXIT) return false;
    pad_menus(false);
    return true;
}

// Frames until the play loop's test fails or the window is closed; the desktop's idle is
// held off meanwhile (but in a pause).
static void play()
{
    idle_inhibit_begin();
    bool held = true;
    while (play_continues() && !sys_close_requested()) {
        play_pass();
        if (play_paused() == held) { // a pause gives the idle back, going on takes it again
            held = !held;
            held ? idle_inhibit_begin() : idle_inhibit_end();
        }
    }
}

// The game-over screen until Enter, then the main menu the next match opens on shown at
// once, and the menu's rest; false when the window is closed.
static bool game_over()
{
    idle_inhibit_end();
    if (sys_close_requested()) return false;
    pad_menus(true);
    while (!sys_key(KEY_ENTER) && !sys_close_requested()) game_over_pass();
    if (sys_close_requested()) return false;
    game_over_leave_show();
    sys_rest(MENU_REST_MS);
    return true;
}

int main(int argc, char **argv)
{
    game_init(game_options(argc, argv));
    const match_parts parts = {menus, play, game_over};
    for (;;) {
        switch (match_run(parts)) {
        case MATCH_NO_MEMORY:
            game_fail("out of memory for the score popups");
        case MATCH_EXIT:
            game_quit();
        case MATCH_PLAYED:
            break;
        }
    }
}
END_OF_MAIN()
