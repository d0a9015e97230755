// refresh_x11.cpp: the window's monitor's refresh rate from RandR's current modes (RandR
// 1.3 and later: older servers tell no rate), read under Allegro's display lock, since Allegro's
// background thread reads events on the same connection.
#include "refresh.h"

#include "desktop.h"

#include <allegro.h>
#include <xalleg.h>

#include <X11/extensions/Xrandr.h>

namespace
{

// The CRTCs showing a mode, with their rates, from the server's current configuration
// (XRRGetScreenResourcesCurrent asks no monitor for new modes, so it is cheap to call a few
// times a second). Under XLOCK.
std::vector<RefreshCrtc> current_crtcs(Display *d, Window root)
{
    std::vector<RefreshCrtc> out;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(d, &event, &error) || !XRRQueryVersion(d, &major, &minor) ||
        (major == 1 && minor < 3))
        return out;
    XRRScreenResources *res = XRRGetScreenResourcesCurrent(d, root);
    if (!res) return out;
    const RROutput primary = XRRGetOutputPrimary(d, root);
    for (int i = 0; i < res->ncrtc; i++) {
        XRRCrtcInfo *c = XRRGetCrtcInfo(d, res, res->crtcs[i]);
        if (!c) continue;
        if (c->mode != None && c->width > 0 && c->height > 0) {
            RefreshCrtc r{{c->x, c->y, int(c->width), int(c->height)}, 0, false};
            for (int m = 0; m < res->nmode; m++) {
                const XRRModeInfo &mode = res->modes[m];
                if (mode.id != c->mode) continue;
                r.millihertz = refresh_of_timings(mode.dotClock, mode.hTotal, mode.vTotal,
                                                  (mode.modeFlags & RR_Interlace) != 0,
                                                  (mode.modeFlags & RR_DoubleScan) != 0);
            }
            for (int o = 0; o < c->noutput; o++) r.primary |= c->outputs[o] == primary;
            out.push_back(r);
        }
        XRRFreeCrtcInfo(c);
    }
    XRRFreeScreenResources(res);
    return out;
}

} // namespace

int64_t refresh_of_window()
{
    DisplayRect w{};
    const bool centre = desktop_window_rect(&w);
    std::vector<RefreshCrtc> crtcs;
    XLOCK();
    if (Display *d = _xwin.display) crtcs = current_crtcs(d, RootWindow(d, _xwin.screen));
    XUNLOCK();
    return refresh_pick(crtcs, centre, w.x + w.w / 2, w.y + w.h / 2);
}
