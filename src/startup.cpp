// startup.cpp: the game executable's start-up, before the first match.
#include "startup.h"

#include "archive.h"
#include "display.h"
#include "game.h"
#include "gamepad.h"
#include "sound.h"

#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

static const char usage_text[] =
    "usage: hoplark [--scale N] [--help] [--version]\n"
    "  --scale N   draw each game pixel as an N x N block, N = 1 ... 8 (default: the\n"
    "              largest that fits the desktop; 1 is a 640 x 480 window)\n"
    "  --help      print this and exit\n"
    "  --version   print the version and exit\n";

[[noreturn]] static void usage_error(const std::string &why)
{
    fprintf(stderr, "hoplark: %s\n%s", why.c_str(), usage_text);
    exit(2);
}

int game_options(int argc, char **argv)
{
    int scale = 0;
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (strcmp(a, "--help") == 0 || strcmp(a, "-h") == 0) {
            fputs(usage_text, stdout);
            exit(0);
        }
        if (strcmp(a, "--version") == 0) {
            printf("hoplark %s\n", HOPLARK_VERSION);
            exit(0);
        }
        const char *value = nullptr;
        if (strcmp(a, "--scale") == 0) {
            if (i + 1 >= argc) usage_error("--scale needs a number");
            value = argv[++i];
        } else if (strncmp(a, "--scale=", 8) == 0) {
            value = a + 8;
        } else {
            usage_error(std::string("unknown option ") + a);
        }
        char *end = nullptr;
        errno = 0;
        const long n = strtol(value, &end, 10);
        if (errno != 0 || end == value || *end != '\0' || n < 1 || n > DISPLAY_MAX_SCALE)
            usage_error(std::string("the scale must be a whole number from 1 to ") +
                        std::to_string(DISPLAY_MAX_SCALE) + ", not \"" + value + "\"");
        scale = int(n);
    }
    return scale;
}

void game_init(int scale)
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
    if (!display_open(scale))
        game_fail(std::string("cannot open a 640 x 480 window: ") + allegro_error);
    if (install_keyboard() != 0) game_fail("cannot read the keyboard");
    if (install_timer() != 0) game_fail("cannot start the timer");
    pad_start();
    ran_seed(uint32_t(time(nullptr)));

    // The archive before the sound, so that a damaged game says only that.
    std::string why;
    data = archive_load_attached(&why);
    if (!data) game_fail(std::string(archive_damaged_message) + " (" + why + ")");
    sound_start();

    buffer = create_bitmap(640, 480);
    tlo = create_bitmap(640, 480);
    if (!buffer || !tlo) game_fail("out of memory for the screen buffers");
    compose_background();
}
