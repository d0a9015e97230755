/* saver: prints the X server's screen saver state as "on", "off" or "disabled", and the
   milliseconds since the last input: "off 2150". Used by the end-to-end idle test, which
   sees the game's suspension of the screen saver as an "off" long past the timeout. */
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <stdio.h>

int main(void)
{
    Display *d = XOpenDisplay(NULL);
    int event_base, error_base;
    if (!d || !XScreenSaverQueryExtension(d, &event_base, &error_base)) return 2;
    XScreenSaverInfo *info = XScreenSaverAllocInfo();
    if (!info || !XScreenSaverQueryInfo(d, DefaultRootWindow(d), info)) return 2;
    const char *state = info->state == ScreenSaverOn    ? "on"
                        : info->state == ScreenSaverOff ? "off"
                                                        : "disabled";
    printf("%s %lu\n", state, info->idle);
    XFree(info);
    XCloseDisplay(d);
    return 0;
}
