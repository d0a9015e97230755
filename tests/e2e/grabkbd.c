/* grabkbd: holds the X keyboard grab until killed, so that the game's switch to full
   screen (which must grab the keyboard) fails. Used by the end-to-end menu test. */
#include <X11/Xlib.h>
#include <stdio.h>
#include <unistd.h>

int main(void)
{
    Display *d = XOpenDisplay(NULL);
    if (!d) return 2;
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 700, 600, 10, 10, 0, 0, 0);
    XMapWindow(d, w);
    XSync(d, False);
    for (int i = 0; i < 50; i++) {
        if (XGrabKeyboard(d, w, True, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess) {
            puts("grabbed");
            fflush(stdout);
            for (;;) pause();
        }
        usleep(100000);
    }
    return 1;
}
