/* cursor: prints "hidden" when the X pointer's current image has no visible pixel, else
   "visible WxH". Used by the end-to-end display test (full screen hides the pointer). */
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <stdio.h>

int main(void)
{
    Display *d = XOpenDisplay(NULL);
    int event_base, error_base;
    if (!d || !XFixesQueryExtension(d, &event_base, &error_base)) return 2;
    XFixesCursorImage *c = XFixesGetCursorImage(d);
    if (!c) return 2;
    int shown = 0;
    for (int i = 0; i < c->width * c->height; i++)
        if ((c->pixels[i] >> 24) & 0xff) shown = 1; /* ARGB, one pixel a long */
    if (shown)
        printf("visible %dx%d\n", c->width, c->height);
    else
        puts("hidden");
    XFree(c);
    XCloseDisplay(d);
    return 0;
}
