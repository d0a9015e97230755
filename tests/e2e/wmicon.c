/* wmicon WINDOW: writes the window's WM_HINTS icon (its pixmap, with the pixels outside its
   mask shown as magenta) to stdout as a binary PPM. Exit status 2 when the window has no
   icon pixmap. Used by the end-to-end desktop test to compare the icon with its art. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv)
{
    if (argc != 2) return 2;
    Display *d = XOpenDisplay(NULL);
    if (!d) return 2;
    Window w = (Window)strtoul(argv[1], NULL, 0);
    XWMHints *h = XGetWMHints(d, w);
    if (!h || !(h->flags & IconPixmapHint)) return 2;
    Window root;
    int x, y;
    unsigned int width, height, border, depth;
    if (!XGetGeometry(d, h->icon_pixmap, &root, &x, &y, &width, &height, &border, &depth)) return 2;
    XImage *pic = XGetImage(d, h->icon_pixmap, 0, 0, width, height, AllPlanes, ZPixmap);
    XImage *mask = (h->flags & IconMaskHint)
                       ? XGetImage(d, h->icon_mask, 0, 0, width, height, 1, XYPixmap)
                       : NULL;
    if (!pic) return 2;
    XWindowAttributes a;
    XGetWindowAttributes(d, w, &a);
    printf("P6\n%u %u\n255\n", width, height);
    for (unsigned int j = 0; j < height; j++)
        for (unsigned int i = 0; i < width; i++) {
            unsigned char rgb[3] = {255, 0, 255};
            if (!mask || XGetPixel(mask, (int)i, (int)j)) {
                XColor c;
                c.pixel = XGetPixel(pic, (int)i, (int)j);
                XQueryColor(d, a.colormap, &c);
                rgb[0] = (unsigned char)(c.red >> 8);
                rgb[1] = (unsigned char)(c.green >> 8);
                rgb[2] = (unsigned char)(c.blue >> 8);
            }
            fwrite(rgb, 1, 3, stdout);
        }
    XCloseDisplay(d);
    return 0;
}
