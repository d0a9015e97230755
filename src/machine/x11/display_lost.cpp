// display_lost.cpp: the game's last words when its X display goes away.
#include "startup.h"
#include "idle_inhibit.h"

#include <X11/Xlib.h>
#include <cstdio>
#include <cstring>
#include <unistd.h>

// Called by Xlib when the connection to the X server breaks (the server stopped, or the
// display closed under the game), on whichever thread met it: the main thread drawing, or
// Allegro's background thread reading events, possibly holding Allegro's locks. So it
// touches nothing of Allegro's: it writes one line, gives the desktop's idle back if a
// match held it off over the session bus (waiting a moment at most), and ends the process
// at once, which also releases the sound device. Without it Xlib prints one of several
// wordings of its own, depending on the moment.
static int display_lost(Display *d)
{
    char line[256];
    const char *name = DisplayString(d);
    int n = snprintf(line, sizeof line,
                     "hoplark: lost the connection to the display \"%s\"; the game ends\n",
                     name ? name : "");
    if (n < 0 || n >= int(sizeof line)) n = int(strlen(line));
    if (write(STDERR_FILENO, line, size_t(n)) < 0) {
        // nothing more can be said
    }
    idle_inhibit_release_before_exit(300);
    _exit(1);
}

// Xlib's handler is process-wide and Allegro sets none, so it can be set before Allegro
// opens its connection.
void display_loss_ends_game()
{
    XSetIOErrorHandler(display_lost);
}
