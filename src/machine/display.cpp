// display.cpp: the copy of the game's picture to the display, whole-number scaled, and the
// window / full-screen modes. Everything here runs on the main thread.
//
// The picture is drawn into a 640 x 480 16-bit memory bitmap as always, and its 16-bit
// pixel layout stays the one the archive was converted to at start-up. On a true-colour
// desktop the screen is opened at 32 bits a pixel: Allegro's X11 driver then hands out the
// shared X image itself as the screen bitmap, and a blit to the screen is a copy into that
// image and one XShmPutImage. The copy converts each game pixel once, through a table of
// all 65536 16-bit values, and writes the converted value k x k times into a memory bitmap
// at the display's depth, which is blitted in one piece. (A 16-bit screen on a 24-bit
// desktop makes Allegro convert every pixel written, k^2 times as many at scale k; and a
// stretch_blit straight to the screen goes through its line-by-line write hooks, which
// put each line to the X server on its own.) On a 16-bit desktop the screen is 16-bit and
// the same widening copies the pixels unchanged.
#include "display.h"

#include "desktop.h"

#include <allegro.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

int depth = 0;        // the screen's colour depth, chosen once: 16 or 32
int window_scale = 1; // the window's scale, chosen at start-up
int scale = 1;        // the scale in force
int left = 0, top = 0;
bool full = false;
// Full screen through the window manager: the monitor it is on, while in force and after
// (the scaled window goes back there); wm_full while the window manager holds the window
// in full screen.
bool wm_full = false;
bool have_monitor = false;
DisplayRect monitor{};
BITMAP *wide = nullptr;      // the converted, widened picture, 640k x 480k at depth
std::vector<uint32_t> to_32; // 16-bit game pixel -> the 32-bit screen's pixel

// The screen's depth for the whole run: every mode set must leave the 16-bit layout the
// archive was converted to as it was, and Allegro sets it with each 16-bit mode.
int choose_depth()
{
    const int d = desktop_color_depth();
    return d == 24 || d == 32 ? 32 : 16;
}

void build_table()
{
    if (depth != 32 || !to_32.empty()) return;
    to_32.resize(65536);
    for (int v = 0; v < 65536; v++)
        to_32[size_t(v)] = uint32_t(makecol32(getr16(v), getg16(v), getb16(v)));
}

// After a mode set: the place of the picture at scale k on a screen of w x h, the widened
// picture's bitmap, and the black around it.
bool settle(int k, int w, int h)
{
    scale = k;
    left = (w - 640 * k) / 2;
    top = (h - 480 * k) / 2;
    if (wide && wide->w != 640 * k) {
        destroy_bitmap(wide);
        wide = nullptr;
    }
    if (!wide) wide = create_bitmap_ex(depth, 640 * k, 480 * k);
    set_color_depth(16); // the game's bitmaps and colours
    set_window_title("Hoplark");
    clear_to_color(screen, 0);
    build_table();
    return wide != nullptr;
}

// After every mode set that succeeded: a mode set may make new windows (full screen has a
// window of its own), so everything the game tells the desktop about its window is told
// again.
void window_made()
{
    desktop_window_made();
}

// Without memory for the widened picture the mode counts as failed; the next one tried is
// smaller.
bool set_mode(int card, int k, int w, int h)
{
    if (depth == 0) depth = choose_depth();
    set_color_depth(depth);
    const bool ok = set_gfx_mode(card, w, h, 0, 0) == 0;
    set_color_depth(16);
    if (!ok || !settle(k, w, h)) return false;
    window_made();
    return true;
}

bool open_window(int k)
{
    if (wm_full) {
        desktop_full_screen(false, -1);
        wm_full = false;
    }
    if (!set_mode(GFX_AUTODETECT_WINDOWED, k, 640 * k, 480 * k) &&
        !(k > 1 && set_mode(GFX_AUTODETECT_WINDOWED, 1, 640, 480)))
        return false;
    // Back from full screen: centred on the monitor it was on, its top left on it.
    if (have_monitor)
        desktop_move_window(monitor.x + std::max(0, (monitor.w - 640 * scale) / 2),
                            monitor.y + std::max(0, (monitor.h - 480 * scale) / 2));
    return true;
}

// The window's centre: the monitor it is on goes full screen.
bool open_wm_full_screen()
{
    int primary = 0;
    std::vector<DisplayRect> monitors = desktop_monitors(&primary);
    if (monitors.empty()) {
        int w = 0, h = 0;
        if (get_desktop_resolution(&w, &h) != 0) return false;
        monitors.push_back({0, 0, w, h});
    }
    DisplayRect at = monitors[size_t(primary)];
    if (!desktop_window_rect(&at)) at = monitors[size_t(primary)];
    const DisplayFullPlace p =
        display_full_place(monitors.data(), int(monitors.size()), at.x + at.w / 2, at.y + at.h / 2);
    if (!set_mode(GFX_AUTODETECT_WINDOWED, p.scale, p.window.w, p.window.h)) return false;
    monitor = p.window;
    have_monitor = true;
    desktop_move_window(p.window.x, p.window.y);
    desktop_full_screen(true, p.monitor);
    wm_full = true;
    return true;
}

// Through the window manager where it offers full screen; else at the desktop's
// resolution, else the 640 x 480 full-screen mode.
bool open_full_screen()
{
    if (desktop_wm_full_screen() && open_wm_full_screen()) return true;
    int w = 0, h = 0;
    if (get_desktop_resolution(&w, &h) == 0 && w >= 640 && h >= 480 &&
        set_mode(GFX_AUTODETECT_FULLSCREEN, display_fit(w, h), w, h))
        return true;
    return set_mode(GFX_AUTODETECT_FULLSCREEN, 1, 640, 480);
}

// Each pixel of src converted once and written k x k times into dst, at dst's top left.
template <typename Pixel, typename Convert>
void widen(BITMAP *src, BITMAP *dst, int k, Convert convert)
{
    const int w = src->w;
    const size_t row_bytes = size_t(w) * size_t(k) * sizeof(Pixel);
    for (int y = 0; y < src->h; y++) {
        const uint16_t *s = reinterpret_cast<const uint16_t *>(src->line[y]);
        Pixel *d = reinterpret_cast<Pixel *>(dst->line[y * k]);
        if (k == 1) {
            for (int x = 0; x < w; x++) d[x] = convert(s[x]);
        } else if (k == 2) {
            for (int x = 0; x < w; x++) d[2 * x] = d[2 * x + 1] = convert(s[x]);
        } else {
            for (int x = 0; x < w; x++) {
                const Pixel v = convert(s[x]);
                for (int i = 0; i < k; i++) *d++ = v;
            }
        }
        for (int i = 1; i < k; i++) memcpy(dst->line[y * k + i], dst->line[y * k], row_bytes);
    }
}

} // namespace

int display_fit(int w, int h)
{
    return std::clamp(std::min(w / 640, h / 480), 1, DISPLAY_MAX_SCALE);
}

DisplayFullPlace display_full_place(const DisplayRect *monitors, int n, int x, int y)
{
    // The square of the distance from (x, y) to each monitor: 0 inside it. The first
    // monitor holding the point wins where monitors overlap (mirrored ones).
    int best = 0;
    long long best_d = -1;
    for (int i = 0; i < n; i++) {
        const DisplayRect &m = monitors[i];
        const long long dx = x < m.x ? m.x - x : x >= m.x + m.w ? x - (m.x + m.w - 1) : 0;
        const long long dy = y < m.y ? m.y - y : y >= m.y + m.h ? y - (m.y + m.h - 1) : 0;
        const long long d = dx * dx + dy * dy;
        if (best_d < 0 || d < best_d) best = i, best_d = d;
    }
    const DisplayRect &m = monitors[best];
    const int w = std::max(m.w, 640), h = std::max(m.h, 480);
    const int k = display_fit(w, h);
    return {best, {m.x, m.y, w, h}, k, (w - 640 * k) / 2, (h - 480 * k) / 2};
}

bool display_open(int k)
{
    if (k == 0) {
        int primary = 0, w = 0, h = 0;
        const std::vector<DisplayRect> monitors = desktop_monitors(&primary);
        if (!monitors.empty())
            w = monitors[size_t(primary)].w, h = monitors[size_t(primary)].h;
        else if (get_desktop_resolution(&w, &h) != 0)
            w = h = 0;
        k = display_fit(w, h - DISPLAY_DESKTOP_MARGIN);
    }
    window_scale = k;
    full = false;
    return open_window(k);
}

bool display_set_fullscreen(bool on)
{
    if (on == full) return true;
    if (on ? open_full_screen() : open_window(window_scale)) {
        full = on;
        return true;
    }
    if (full ? open_full_screen() : open_window(window_scale)) return false;
    fprintf(stderr, "hoplark: the display mode could not be switched, nor set back: %s\n",
            allegro_error);
    exit(1);
}

void display_present(BITMAP *picture)
{
    if (depth == 32) {
        const uint32_t *table = to_32.data();
        widen<uint32_t>(picture, wide, scale, [table](uint16_t v) { return table[v]; });
    } else if (scale == 1) {
        blit(picture, screen, 0, 0, left, top, 640, 480); // the same format: a plain copy
        return;
    } else {
        widen<uint16_t>(picture, wide, scale, [](uint16_t v) { return v; });
    }
    blit(wide, screen, 0, 0, left, top, wide->w, wide->h);
}

int display_scale()
{
    return scale;
}

void display_force_depth(int d)
{
    depth = d;
}
