// startup.cpp: the game executable's start-up, before the first match.
#include "startup.h"

#include "archive.h"
#include "game.h"
#include "sound.h"

#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>

void game_fail(const std::string &what)
{
    fprintf(stderr, "hoplark: %s\n", what.c_str());
    exit(1);
}

// Allegro answers the polite stop signals by shutting itself down inside the signal
// handler, which waits forever (or aborts) when the signal lands while the main thread
// holds one of Allegro's locks, drawing to the window say; the game would then hang
// instead of stopping. It keeps no files open and leaves nothing to save, so these signals
// keep their ordinary meaning: the game ends at once, the X server closes its window and
// the sound device is released with the process. They are held back while Allegro starts
// (its threads never take them), and given back with their ordinary meaning.
static sigset_t stop_signals()
{
    sigset_t s;
    sigemptyset(&s);
    for (int sig : {SIGTERM, SIGINT, SIGQUIT}) sigaddset(&s, sig);
    return s;
}

static void stop_signals_restore()
{
    for (int sig : {SIGTERM, SIGINT, SIGQUIT}) signal(sig, SIG_DFL);
    const sigset_t s = stop_signals();
    pthread_sigmask(SIG_UNBLOCK, &s, nullptr);
}

void game_init()
{
    display_loss_ends_game();

    // The game reads the keys' up-and-down state and never composes text, so the X input
    // method gets no compose table: reading the locale's full table would otherwise take
    // about a fifth of the start-up. A table the user chose is left in place.
    setenv("XCOMPOSEFILE", "/dev/null", 0);

    const sigset_t held = stop_signals();
    pthread_sigmask(SIG_BLOCK, &held, nullptr);
    if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0) {
        const char *display = getenv("DISPLAY");
        if (!display || !*display)
            game_fail("cannot open a window: no X display (DISPLAY is not set)");
        game_fail(std::string("cannot open a window: the X display \"") + display +
                  "\" could not be opened" +
                  (*allegro_error ? std::string(": ") + allegro_error : ""));
    }
    stop_signals_restore();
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
