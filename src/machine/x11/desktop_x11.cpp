// desktop_x11.cpp: the game's window as the desktop sees it. Allegro names its windows'
// class and sets their WM_HINTS icon when it creates them, from what desktop_start hands
// it; the EWMH properties a dock or task list reads (_NET_WM_NAME, _NET_WM_ICON,
// _NET_WM_PID) are set here on each new window with Xlib, under Allegro's display lock,
// since Allegro's background thread reads events on the same connection.
#include "desktop.h"

#include <allegro.h>
#include <xalleg.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "window_icon.h"

// Allegro's WM_HINTS icon for the windows it creates: XPM text (exported by the library,
// not declared in its headers).
extern "C" void *allegro_icon;

namespace
{

std::atomic<bool> close_asked{false};

// Called by Allegro on its X event thread when the window manager relays a close request
// (WM_DELETE_WINDOW), once per request. Only records it: the main thread's loops read it
// between passes and end the game as Exit does.
void close_button()
{
    close_asked.store(true, std::memory_order_relaxed);
}

void set_properties(Display *d, Window w)
{
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    const char name[] = "Hoplark";
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(name), int(strlen(name)));

    // Format 32 property data is passed to Xlib as longs, whatever their size.
    static const std::vector<long> icons(std::begin(window_icon_argb), std::end(window_icon_argb));
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(icons.data()), int(icons.size()));

    // A process id means something only with the machine it runs on.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0 && host[0]) {
        const long pid = long(getpid());
        XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char *>(&pid), 1);
        XChangeProperty(d, w, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(host), int(strlen(host)));
    }
}

// Whether an X request failed while probe_failed is the error handler (held under
// Allegro's lock, so only the main thread sets and reads it).
bool x_failed = false;

// Called by Xlib, on the thread that made the request, for a failed request while the
// probes below run (a window manager's check window that has gone).
int probe_failed(Display *, XErrorEvent *)
{
    x_failed = true;
    return 0;
}

// The atoms of a 32-bit property of w, or none.
std::vector<Atom> atoms_of(Display *d, Window w, const char *name, Atom type)
{
    std::vector<Atom> out;
    Atom got = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1024, False, type, &got, &format,
                           &n, &after, &data) == Success &&
        got == type && format == 32 && data)
        out.assign(reinterpret_cast<unsigned long *>(data),
                   reinterpret_cast<unsigned long *>(data) + n);
    if (data) XFree(data);
    return out;
}

// An EWMH request about the game's window to the window manager (format 32, a normal
// application as its source where the message has one).
void ask_wm(Display *d, const char *message, long a, long b, long c, long e, long f)
{
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = _xwin.wm_window;
    ev.xclient.message_type = XInternAtom(d, message, False);
    ev.xclient.format = 32;
    long *l = ev.xclient.data.l;
    l[0] = a, l[1] = b, l[2] = c, l[3] = e, l[4] = f;
    XSendEvent(d, RootWindow(d, _xwin.screen), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

// Allegro's own setter of a window's defaults (name, class, icon).
void (*allegro_defaults)() = nullptr;

// Called by Allegro, under its display lock on the thread setting a mode, when it creates
// the managed window and each time it unmaps it before a new mode maps it again: its own
// defaults, and then what the window manager reads at the next map. The window's size is
// the game's to choose (a whole scale), so the frame offers no maximize and no resize
// (weston's frame reads the decorations, openbox the functions); and a state the window
// manager left on the window (maximized, full screen) is not carried into the new mode,
// which asks for full screen itself where it wants it.
void window_defaults()
{
    if (allegro_defaults) allegro_defaults();
    Display *d = _xwin.display;
    if (!d || _xwin.wm_window == None) return;
    enum : long { functions = 1, decorations = 2 };
    enum : long { func_move = 4, func_minimize = 8, func_close = 32 };
    enum : long { decor_border = 2, decor_title = 8, decor_menu = 16, decor_minimize = 32 };
    const long hints[5] = {functions | decorations, func_move | func_minimize | func_close,
                           decor_border | decor_title | decor_menu | decor_minimize, 0, 0};
    const Atom motif = XInternAtom(d, "_MOTIF_WM_HINTS", False);
    XChangeProperty(d, _xwin.wm_window, motif, motif, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(hints), 5);
    XDeleteProperty(d, _xwin.wm_window, XInternAtom(d, "_NET_WM_STATE", False));
}

} // namespace

void desktop_start()
{
    xwin_set_window_name("hoplark", "Hoplark");
    allegro_icon = const_cast<char **>(window_icon_xpm);
    if (_xwin_window_defaultor != window_defaults) {
        allegro_defaults = _xwin_window_defaultor;
        _xwin_window_defaultor = window_defaults;
    }
}

void desktop_window_made()
{
    set_close_button_callback(close_button);
    XLOCK();
    if (Display *d = _xwin.display) {
        for (Window w : {_xwin.wm_window, _xwin.fs_window})
            if (w != None) set_properties(d, w);
        XFlush(d);
    }
    XUNLOCK();
}

bool desktop_close_requested()
{
    return close_asked.load(std::memory_order_relaxed);
}

std::vector<DisplayRect> desktop_monitors(int *primary)
{
    std::vector<DisplayRect> out;
    int marked = 0;
    XLOCK();
    if (Display *d = _xwin.display) {
        int event = 0, error = 0, major = 0, minor = 0;
        if (XRRQueryExtension(d, &event, &error) && XRRQueryVersion(d, &major, &minor) &&
            (major > 1 || (major == 1 && minor >= 5))) {
            int n = 0;
            if (XRRMonitorInfo *m = XRRGetMonitors(d, RootWindow(d, _xwin.screen), True, &n)) {
                for (int i = 0; i < n; i++) {
                    if (m[i].primary) marked = int(out.size());
                    out.push_back({m[i].x, m[i].y, m[i].width, m[i].height});
                }
                XRRFreeMonitors(m);
            }
        }
        if (out.empty() && XineramaQueryExtension(d, &event, &error) && XineramaIsActive(d)) {
            int n = 0;
            if (XineramaScreenInfo *h = XineramaQueryScreens(d, &n)) {
                for (int i = 0; i < n; i++)
                    out.push_back({h[i].x_org, h[i].y_org, h[i].width, h[i].height});
                XFree(h);
            }
        }
    }
    XUNLOCK();
    // A monitor of no size (an output being switched off) is not one to open on.
    std::vector<DisplayRect> usable;
    *primary = 0;
    for (size_t i = 0; i < out.size(); i++) {
        if (out[i].w <= 0 || out[i].h <= 0) continue;
        if (int(i) == marked) *primary = int(usable.size());
        usable.push_back(out[i]);
    }
    return usable;
}

bool desktop_wm_full_screen()
{
    bool yes = false;
    XLOCK();
    if (Display *d = _xwin.display) {
        const Window root = RootWindow(d, _xwin.screen);
        XSync(d, False);
        x_failed = false;
        XErrorHandler old = XSetErrorHandler(probe_failed);
        // A window manager that has ended may leave its root properties behind; its check
        // window, naming itself, shows it still runs.
        const std::vector<Atom> check = atoms_of(d, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
        if (!check.empty()) {
            const std::vector<Atom> self =
                atoms_of(d, Window(check[0]), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
            XSync(d, False);
            if (!x_failed && !self.empty() && self[0] == check[0]) {
                const Atom full = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
                for (Atom a : atoms_of(d, root, "_NET_SUPPORTED", XA_ATOM)) yes |= a == full;
            }
        }
        XSetErrorHandler(old);
    }
    XUNLOCK();
    return yes;
}

bool desktop_window_rect(DisplayRect *r)
{
    bool ok = false;
    XLOCK();
    Display *d = _xwin.display;
    XWindowAttributes a;
    Window child = None;
    int x = 0, y = 0;
    if (d && _xwin.window != None && XGetWindowAttributes(d, _xwin.window, &a) &&
        XTranslateCoordinates(d, _xwin.window, RootWindow(d, _xwin.screen), 0, 0, &x, &y, &child)) {
        *r = {x, y, a.width, a.height};
        ok = true;
    }
    XUNLOCK();
    return ok;
}

void desktop_move_window(int x, int y)
{
    XLOCK();
    if (Display *d = _xwin.display; d && _xwin.wm_window != None) {
        XMoveWindow(d, _xwin.wm_window, x, y);
        XFlush(d);
    }
    XUNLOCK();
}

void desktop_full_screen(bool on, int monitor)
{
    XLOCK();
    if (Display *d = _xwin.display; d && _xwin.wm_window != None) {
        const Window root = RootWindow(d, _xwin.screen);
        const Atom monitors = XInternAtom(d, "_NET_WM_FULLSCREEN_MONITORS", False);
        bool can_name = false;
        for (Atom a : atoms_of(d, root, "_NET_SUPPORTED", XA_ATOM)) can_name |= a == monitors;
        if (on && can_name && monitor >= 0)
            ask_wm(d, "_NET_WM_FULLSCREEN_MONITORS", monitor, monitor, monitor, monitor, 1);
        const Atom full = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
        ask_wm(d, "_NET_WM_STATE", on ? 1 : 0, long(full), 0, 1, 0);
        XFlush(d);
    }
    XUNLOCK();
}

bool desktop_pointer(int *x, int *y)
{
    bool ok = false;
    XLOCK();
    if (Display *d = _xwin.display) {
        Window root = None, child = None;
        int wx = 0, wy = 0;
        unsigned mask = 0;
        ok = XQueryPointer(d, RootWindow(d, _xwin.screen), &root, &child, x, y, &wx, &wy, &mask);
    }
    XUNLOCK();
    return ok;
}

bool desktop_work_area(DisplayRect *r)
{
    bool ok = false;
    XLOCK();
    if (Display *d = _xwin.display) {
        const Window root = RootWindow(d, _xwin.screen);
        const std::vector<Atom> now = atoms_of(d, root, "_NET_CURRENT_DESKTOP", XA_CARDINAL);
        const std::vector<Atom> areas = atoms_of(d, root, "_NET_WORKAREA", XA_CARDINAL);
        size_t at = now.empty() ? 0 : size_t(now[0]) * 4;
        if (at + 4 > areas.size()) at = 0;
        if (areas.size() >= at + 4 && areas[at + 2] > 0 && areas[at + 3] > 0) {
            *r = {int(areas[at]), int(areas[at + 1]), int(areas[at + 2]), int(areas[at + 3])};
            ok = true;
        }
    }
    XUNLOCK();
    return ok;
}

DesktopWmState desktop_wm_state()
{
    DesktopWmState s{false, false, false, 0, 0};
    XLOCK();
    if (Display *d = _xwin.display; d && _xwin.wm_window != None) {
        const Atom full = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
        const Atom vert = XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False);
        const Atom horz = XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
        XWindowAttributes wa;
        s.known = XGetWindowAttributes(d, _xwin.wm_window, &wa) != 0;
        s.w = wa.width, s.h = wa.height;
        for (Atom a : atoms_of(d, _xwin.wm_window, "_NET_WM_STATE", XA_ATOM)) {
            s.full |= a == full;
            s.maximized |= a == vert || a == horz;
        }
    }
    XUNLOCK();
    return s;
}

void desktop_unmaximize(int w, int h)
{
    XLOCK();
    if (Display *d = _xwin.display; d && _xwin.wm_window != None) {
        ask_wm(d, "_NET_WM_STATE", 0, long(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False)),
               long(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False)), 1, 0);
        XResizeWindow(d, _xwin.wm_window, unsigned(w), unsigned(h));
        XFlush(d);
    }
    XUNLOCK();
}

void desktop_show_pointer(bool show)
{
    XLOCK();
    if (Display *d = _xwin.display; d && _xwin.window != None) {
        // Allegro gives its window an invisible pointer when it makes it (the game reads no
        // mouse); without one the window shows the desktop's own.
        if (show)
            XUndefineCursor(d, _xwin.window);
        else if (_xwin.cursor != None)
            XDefineCursor(d, _xwin.window, _xwin.cursor);
        XFlush(d);
    }
    XUNLOCK();
}

bool desktop_frame_origin(int *x, int *y)
{
    bool ok = false;
    XLOCK();
    if (Display *d = _xwin.display; d && _xwin.wm_window != None) {
        const Window root = RootWindow(d, _xwin.screen);
        Window w = _xwin.wm_window, parent = None, r = None, *children = nullptr;
        unsigned n = 0;
        // Up from the managed window to the child of the root that holds it.
        while (XQueryTree(d, w, &r, &parent, &children, &n)) {
            if (children) XFree(children);
            children = nullptr;
            if (parent == root || parent == None) break;
            w = parent;
        }
        XWindowAttributes a;
        if (parent == root && XGetWindowAttributes(d, w, &a)) *x = a.x, *y = a.y, ok = true;
    }
    XUNLOCK();
    return ok;
}

// Allegro writes the same hints before it maps a window; they are written here too so that
// the window's size is the game's whatever mode was set, and cleared for full screen.
void desktop_fix_size(int w, int h)
{
    XLOCK();
    if (Display *d = _xwin.display; d && _xwin.wm_window != None) {
        if (XSizeHints *hints = XAllocSizeHints()) {
            if (w > 0 && h > 0) {
                hints->flags = PMinSize | PMaxSize | PBaseSize;
                hints->min_width = hints->max_width = hints->base_width = w;
                hints->min_height = hints->max_height = hints->base_height = h;
            }
            XSetWMNormalHints(d, _xwin.wm_window, hints);
            XFree(hints);
            XFlush(d);
        }
    }
    XUNLOCK();
}

// Allegro's X11 driver makes a window of the screen's size at every mode set.
bool desktop_resizes_window()
{
    return false;
}

void desktop_size_window(int, int) {}
