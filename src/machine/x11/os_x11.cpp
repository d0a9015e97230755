// os_x11.cpp: start-up's and sound's ways on Linux: stop signals, the X display's
// failures, the X input method and ALSA.
#include "os.h"

#include "idle_inhibit.h"
#include "startup.h"

#include <alsa/asoundlib.h>
#include <allegro.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <unistd.h>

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
// the sound device is released with the process. Only one thing is said first: a match
// that holds off the desktop's idle gives it back, which cannot be done from a signal
// handler. So the signals are held back in every thread (they are blocked before Allegro
// starts its threads, and every later thread inherits that), and one small thread of
// their own takes them with sigwait.
static sigset_t stop_signals()
{
    sigset_t s;
    sigemptyset(&s);
    for (int sig : {SIGTERM, SIGINT, SIGQUIT}) sigaddset(&s, sig);
    return s;
}

// The stop signals' thread, started by stop_signals_watch and waiting until one of them
// comes: the desktop's idle is given back (half a second at most), and then the signal's
// ordinary action ends the process, with the status of a death by that signal.
static void *stop_signal_thread(void *)
{
    const sigset_t s = stop_signals();
    int sig = 0;
    while (sigwait(&s, &sig) != 0) {
    }
    idle_inhibit_release_before_exit(500);
    signal(sig, SIG_DFL);
    raise(sig); // pending in this thread until unblocked here
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    _exit(128 + sig); // not reached
}

// Once Allegro is up: the signals' ordinary action in place of Allegro's handlers, still
// blocked in this thread and so in every thread started from here on, and their thread.
// Without a thread they are simply unblocked here and end the game as before.
static void stop_signals_watch()
{
    for (int sig : {SIGTERM, SIGINT, SIGQUIT}) signal(sig, SIG_DFL);
    pthread_t t;
    if (pthread_create(&t, nullptr, stop_signal_thread, nullptr) == 0) {
        pthread_detach(t);
        return;
    }
    const sigset_t s = stop_signals();
    pthread_sigmask(SIG_UNBLOCK, &s, nullptr);
}

void os_before_allegro()
{
    // The game reads the keys' up-and-down state and never composes text, so the X input
    // method gets no compose table: reading the locale's full table would otherwise take
    // about a fifth of the start-up. A table the user chose is left in place.
    setenv("XCOMPOSEFILE", "/dev/null", 0);
    const sigset_t held = stop_signals();
    pthread_sigmask(SIG_BLOCK, &held, nullptr);
}

void os_after_allegro()
{
    stop_signals_watch();
}

std::string os_no_window_reason()
{
    const char *display = getenv("DISPLAY");
    if (!display || !*display) return "no X display (DISPLAY is not set)";
    return std::string("the X display \"") + display + "\" could not be opened" +
           (*allegro_error ? std::string(": ") + allegro_error : "");
}

// Called by the ALSA library, on the thread that opens or plays the device, for each of
// its own error reports. Without a sound card it reports a few dozen configuration errors
// on every open; the game says in one line of its own what it means for the player.
static void alsa_report_nothing(const char *, int, const char *, int, const char *, ...) {}

void os_sound_settings(std::string &config)
{
    // Allegro's ALSA module uses the library loaded in this process, so this also
    // reaches the module's opens.
    snd_lib_error_set_handler(alsa_report_nothing);
    config += "alsa_fragsize = 512\nalsa_numfrags = 3\n";
}
