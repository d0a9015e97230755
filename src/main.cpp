// main.cpp: the game's entry, start-up and match loop.
#include "archive.h"
#include "clock.h"
#include "game.h"
#include "sound.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

[[noreturn]] static void fail(const std::string &what)
{
    fprintf(stderr, "hoplark: %s\n", what.c_str());
    exit(1);
}

// Start-up, once, before the first match. Every step the game cannot do without ends the
// program with one line on stderr and status 1; a missing sound device only silences it.
static void init()
{
    if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0) {
        const char *display = getenv("DISPLAY");
        if (!display || !*display)
            fail("cannot open a window: no X display (DISPLAY is not set)");
        fail(std::string("cannot open a window: the X display \"") + display +
             "\" could not be opened" + (*allegro_error ? std::string(": ") + allegro_error : ""));
    }
    set_color_depth(16);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640, 480, 0, 0) != 0)
        fail(std::string("cannot open a 640 x 480 window in 16-bit colour: ") + allegro_error);
    set_window_title("Hoplark");
    if (install_keyboard() != 0) fail("cannot read the keyboard");
    if (install_timer() != 0) fail("cannot start the timer");
    sound_start();
    ran_seed(uint32_t(time(nullptr)));

    std::string why;
    data = archive_load_attached(&why);
    if (!data) fail(std::string(archive_damaged_message) + " (" + why + ")");

    buffer = create_bitmap(640, 480);
    tlo = create_bitmap(640, 480);
    if (!buffer || !tlo) fail("out of memory for the screen buffers");
    compose_background();
}

int main()
{
    init();
    for (;;) {
        if (!match_begin()) fail("out of memory for the score popups");

        menu_result r;
        while ((r = menu_pass()) == MENU_GOING) {}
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
