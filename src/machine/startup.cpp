// startup.cpp: the game executable's start-up, before the first match.
#include "startup.h"

#include "archive.h"
#include "desktop.h"
#include "display.h"
#include "frame_limit.h"
#include "game.h"
#include "gamepad.h"
#include "idle_inhibit.h"
#include "keyboard.h"
#include "os.h"
#include "sound.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

static const char usage_text[] =
    "usage: hoplark [--scale N] [--max-fps N] [--help] [--version]\n"
    "  --scale N     draw each game pixel as an N x N block, N = 1 ... 8 (default: the\n"
    "                largest that fits the desktop; 1 is a 640 x 480 window)\n"
    "  --max-fps N   draw at most N frames a second, N = 10 ... 1000, resting in between;\n"
    "                0 draws as many as the machine can (default: the refresh rate of\n"
    "                the monitor the window is on, 60 where it tells none)\n"
    "  --help        print this and exit\n"
    "  --version     print the version and exit\n";

[[noreturn]] static void usage_error(const std::string &why)
{
    fprintf(stderr, "hoplark: %s\n%s", why.c_str(), usage_text);
    exit(2);
}

void game_quit()
{
    // Every callback goes before the sound, so that none is inside play_sample when the
    // sound system goes.
    remove_timer();
    sound_stop();
    unload_datafile(data);
    data = nullptr;
    clear_keybuf();
    exit(0);
}

// Prints the help or the version and ends the program: status 0, or 1 with the reason on
// stderr when stdout cannot take it (a full disk, a closed descriptor).
[[noreturn]] static void print_and_exit(const std::string &text, const char *what)
{
    errno = 0;
    if (fputs(text.c_str(), stdout) < 0 || fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "hoplark: cannot write the %s: %s\n", what,
                errno != 0 ? strerror(errno) : "write error");
        exit(1);
    }
    exit(0);
}

// The value of a numeric option: a whole number from lo to hi in decimal digits only (no
// sign, no spaces).
static int option_number(const char *what, const char *value, int lo, int hi)
{
    bool digits = *value != '\0';
    for (const char *c = value; *c; c++) digits = digits && *c >= '0' && *c <= '9';
    errno = 0;
    const long n = digits ? strtol(value, nullptr, 10) : 0;
    if (!digits || errno != 0 || n < lo || n > hi)
        usage_error(std::string("the ") + what + " must be a whole number from " +
                    std::to_string(lo) + " to " + std::to_string(hi) + ", not \"" + value + "\"");
    return int(n);
}

// The value of --max-fps: 0 (no limit, in any number of zeros), or a number as for any
// option from FRAME_LIMIT_MIN to FRAME_LIMIT_MAX.
static int frame_limit_option(const char *value)
{
    if (*value != '\0' && strspn(value, "0") == strlen(value)) return 0;
    return option_number("frame limit (0 for none)", value, FRAME_LIMIT_MIN, FRAME_LIMIT_MAX);
}

int game_options(int argc, char **argv)
{
    int scale = 0;
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (strcmp(a, "--help") == 0 || strcmp(a, "-h") == 0) print_and_exit(usage_text, "help");
        if (strcmp(a, "--version") == 0)
            print_and_exit(std::string("hoplark ") + HOPLARK_VERSION + "\n", "version");
        const char *value = nullptr;
        const char *name = nullptr;
        for (const char *option : {"--scale", "--max-fps"}) {
            const size_t n = strlen(option);
            if (strcmp(a, option) == 0) {
                if (i + 1 >= argc) usage_error(std::string(option) + " needs a number");
                value = argv[++i];
            } else if (strncmp(a, option, n) == 0 && a[n] == '=') {
                value = a + n + 1;
            } else {
                continue;
            }
            name = option;
            break;
        }
        if (!name) usage_error(std::string("unknown option ") + a);
        if (strcmp(name, "--scale") == 0)
            scale = option_number("scale", value, 1, DISPLAY_MAX_SCALE);
        else
            frame_limit_set(frame_limit_option(value));
    }
    return scale;
}

void game_init(int scale)
{
    display_loss_ends_game();

    pad_start(); // a bad pad script is told before the window opens

    desktop_start();
    os_before_allegro();
    if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0)
        game_fail("cannot open a window: " + os_no_window_reason());
    os_after_allegro();
    if (!display_open(scale))
        game_fail(std::string("cannot open a 640 x 480 window: ") + allegro_error);
    if (!keyboard_start()) game_fail("cannot read the keyboard");
    if (install_timer() != 0) game_fail("cannot start the timer");
    ran_seed(uint32_t(time(nullptr)));

    // The archive before the sound, so that a damaged game says only that.
    std::string why;
    data = archive_load_attached(&why);
    if (!data) game_fail(std::string(archive_damaged_message) + " (" + why + ")");
    sound_start();

    buffer = create_bitmap(GAME_W, GAME_H);
    tlo = create_bitmap(GAME_W, GAME_H);
    if (!buffer || !tlo) game_fail("out of memory for the screen buffers");
    compose_background();
}
