// refresh.cpp: the refresh rate from a mode's timings, the CRTC the window is shown on, and
// the rate handed to the frame limit. Shared by every system.
#include "refresh.h"

#include "frame_limit.h"

int64_t refresh_of_timings(uint64_t dot_clock, unsigned h_total, unsigned v_total, bool interlace,
                           bool doublescan)
{
    if (dot_clock == 0 || h_total == 0 || v_total == 0) return 0;
    // Pixel clocks stay below 2^40 Hz and totals below 2^16, so nothing here overflows.
    const uint64_t num = dot_clock * 1000 * (interlace ? 2 : 1);
    const uint64_t den = uint64_t(h_total) * v_total * (doublescan ? 2 : 1);
    return int64_t((num + den / 2) / den);
}

int64_t refresh_pick(const std::vector<RefreshCrtc> &crtcs, bool centre, int x, int y)
{
    if (centre)
        for (const RefreshCrtc &c : crtcs)
            if (x >= c.at.x && x < c.at.x + c.at.w && y >= c.at.y && y < c.at.y + c.at.h)
                return c.millihertz;
    for (const RefreshCrtc &c : crtcs)
        if (c.primary) return c.millihertz;
    return crtcs.empty() ? 0 : crtcs[0].millihertz;
}

void refresh_follow()
{
    frame_limit_display(refresh_of_window());
}
