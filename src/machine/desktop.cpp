// desktop.cpp: the game's window as the desktop sees it. Allegro names its windows'
// class and sets their WM_HINTS icon when it creates them, from what desktop_start hands
// it; the EWMH properties a dock or task list reads (_NET_WM_NAME, _NET_WM_ICON,
// _NET_WM_PID) are set here on each new window with Xlib, under Allegro's display lock,
// since Allegro's background thread reads events on the same connection.
#include "desktop.h"

#include <allegro.h>
#include <xalleg.h>

#include <X11/Xatom.h>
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

} // namespace

void desktop_start()
{
    xwin_set_window_name("hoplark", "Hoplark");
    allegro_icon = const_cast<char **>(window_icon_xpm);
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
