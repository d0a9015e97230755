// startup.cpp: the game executable's start-up, before the first match.
#include "startup.h"

#include "archive.h"
#include "game.h"
#include "sound.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

void game_fail(const std::string &what)
{
    fprintf(stderr, "hoplark: %s\n", what.c_str());
    exit(1);
}

void game_init()
{
    if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0) {
        const char *display = getenv("DISPLAY");
        if (!display || !*display)
            game_fail("cannot open a window: no X display (DISPLAY is not set)");
        game_fail(std::string("cannot open a window: the X display \"") + display +
                  "\" could not be opened" +
                  (*allegro_error ? std::string(": ") + allegro_error : ""));
    }
    set_color_depth(16);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640, 480, 0, 0) != 0)
        game_fail(std::string("cannot open a 640 x 480 window in 16-bit colour: ") + allegro_error);
    set_window_title("Hoplark");
    if (install_keyboard() != 0) game_fail("cannot read the keyboard");
    if (install_timer() != 0) game_fail("cannot start the timer");
    sound_start();
    ran_seed(uint32_t(time(nullptr)));

    std::string why;
    data = archive_load_attached(&why);
    if (!data) game_fail(std::string(archive_damaged_message) + " (" + why + ")");

    buffer = create_bitmap(640, 480);
    tlo = create_bitmap(640, 480);
    if (!buffer || !tlo) game_fail("out of memory for the screen buffers");
    compose_background();
}
