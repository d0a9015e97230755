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
#include "refresh.h"
#include "rules.h"

#include <allegro.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

int depth = 0;             // the screen's colour depth, chosen once: 16 or 32
int window_scale = 1;      // the window's scale, chosen at start-up
bool scale_chosen = false; // chosen by the game (no --scale): it follows the monitor
bool landing = false;      // the window has just opened: its monitor's scale, larger or not
DisplayRect landed_at{-1, -1, 0, 0};                 // where its frame was at the last look
std::chrono::steady_clock::time_point landing_until; // while landing
int scale = 1;                                       // the scale in force
int left = 0, top = 0;
bool full = false;
// Full screen through the window manager: the monitor it is on, while in force and after
// (the scaled window goes back there, centred in home); wm_full while the window manager
// holds the window in full screen.
bool wm_full = false;
bool have_monitor = false;
DisplayRect monitor{};
DisplayRect home{};
// The window manager's answer to the game's own request is awaited until then: its state
// is not read as a request of its own before.
std::chrono::steady_clock::time_point settling;
std::chrono::steady_clock::time_point next_look; // display_follow_desktop's next look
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
    left = (w - GAME_W * k) / 2;
    top = (h - GAME_H * k) / 2;
    if (wide && wide->w != GAME_W * k) {
        destroy_bitmap(wide);
        wide = nullptr;
    }
    if (!wide) wide = create_bitmap_ex(depth, GAME_W * k, GAME_H * k);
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
    refresh_follow();
}

// The X screen's monitors, or the whole desktop as one where the server names none; empty
// when not even that is known.
std::vector<DisplayRect> monitors_or_desktop(int *primary)
{
    std::vector<DisplayRect> monitors = desktop_monitors(primary);
    int w = 0, h = 0;
    if (monitors.empty() && get_desktop_resolution(&w, &h) == 0 && w > 0 && h > 0)
        monitors.push_back({0, 0, w, h}), *primary = 0;
    return monitors;
}

// A mode set for a screen of w x h. Where the window resizes over one screen, the screen
// is made as large as the largest monitor (or the window, if larger), so that neither full
// screen nor another scale needs a mode set again; a screen of just w x h where that fails.
bool mode_set(int card, bool resizes, int w, int h)
{
    int sw = w, sh = h;
    if (resizes) {
        int primary = 0;
        for (const DisplayRect &m : monitors_or_desktop(&primary))
            sw = std::max(sw, m.w), sh = std::max(sh, m.h);
    }
    set_color_depth(depth);
    bool ok = set_gfx_mode(card, sw, sh, 0, 0) == 0;
    if (!ok && (sw != w || sh != h)) ok = set_gfx_mode(card, w, h, 0, 0) == 0;
    set_color_depth(16);
    return ok;
}

// A window (pointer true) or full screen (pointer false) showing the picture at scale k in
// w x h: a mode set, or where the window resizes over the screen in force, the window's
// new size alone (full screen is given its place by desktop_full_screen). Without memory
// for the widened picture the mode counts as failed; the next one tried is smaller.
bool set_mode(int card, int k, int w, int h, bool pointer)
{
    if (depth == 0) depth = choose_depth();
    const bool resizes = card == GFX_AUTODETECT_WINDOWED && desktop_resizes_window();
    const bool keep = resizes && screen && is_windowed_mode() && w <= SCREEN_W && h <= SCREEN_H;
    if (!keep && !mode_set(card, resizes, w, h)) return false;
    if (resizes && pointer) desktop_size_window(w, h);
    if (!settle(k, w, h)) return false;
    if (!keep) window_made();
    desktop_fix_size(pointer ? w : 0, pointer ? h : 0);
    desktop_show_pointer(pointer);
    return true;
}

void settle_for(int ms)
{
    settling = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}

DisplayRect area_of(const DisplayRect &m)
{
    DisplayRect work{};
    const bool have_work = desktop_work_area(&work);
    return display_area(m, have_work ? &work : nullptr);
}

bool open_window(int k)
{
    if (wm_full) {
        desktop_full_screen(false, -1);
        wm_full = false;
        settle_for(2000);
    }
    if (!set_mode(GFX_AUTODETECT_WINDOWED, k, GAME_W * k, GAME_H * k, true) &&
        !(k > 1 && set_mode(GFX_AUTODETECT_WINDOWED, 1, GAME_W, GAME_H, true)))
        return false;
    // Back from full screen (or to a new scale): centred in the area of the monitor it
    // was on, frame included, its top left in it. (weston takes no moves: it puts the
    // window where its frame was last.)
    if (have_monitor) {
        const int w = GAME_W * scale + DISPLAY_FRAME_MARGIN_W,
                  h = GAME_H * scale + DISPLAY_FRAME_MARGIN_H;
        desktop_move_window(home.x + std::max(0, (home.w - w) / 2),
                            home.y + std::max(0, (home.h - h) / 2));
    }
    return true;
}

// The window's centre: the monitor it is on goes full screen.
bool open_wm_full_screen()
{
    int primary = 0;
    std::vector<DisplayRect> monitors = monitors_or_desktop(&primary);
    if (monitors.empty()) return false;
    DisplayRect at = monitors[size_t(primary)];
    if (!desktop_window_rect(&at)) at = monitors[size_t(primary)];
    const DisplayFullPlace p =
        display_full_place(monitors.data(), int(monitors.size()), at.x + at.w / 2, at.y + at.h / 2);
    if (!set_mode(GFX_AUTODETECT_WINDOWED, p.scale, p.window.w, p.window.h, false)) return false;
    monitor = p.window;
    home = area_of(monitors[size_t(p.monitor)]);
    have_monitor = true;
    desktop_move_window(p.window.x, p.window.y);
    desktop_full_screen(true, p.monitor);
    wm_full = true;
    settle_for(2000);
    return true;
}

// Through the window manager where it offers full screen; else at the desktop's
// resolution, else the 640 x 480 full-screen mode.
bool open_full_screen()
{
    if (desktop_wm_full_screen() && open_wm_full_screen()) return true;
    int w = 0, h = 0;
    if (get_desktop_resolution(&w, &h) == 0 && w >= GAME_W && h >= GAME_H &&
        set_mode(GFX_AUTODETECT_FULLSCREEN, display_fit(w, h), w, h, false))
        return true;
    return set_mode(GFX_AUTODETECT_FULLSCREEN, 1, GAME_W, GAME_H, false);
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
    return std::clamp(std::min(w / GAME_W, h / GAME_H), 1, DISPLAY_MAX_SCALE);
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
    const int w = std::max(m.w, GAME_W), h = std::max(m.h, GAME_H);
    const int k = display_fit(w, h);
    return {best, {m.x, m.y, w, h}, k, (w - GAME_W * k) / 2, (h - GAME_H * k) / 2};
}

int display_start_scale(const DisplayRect *areas, int n)
{
    int k = n > 0 ? DISPLAY_MAX_SCALE : 1;
    for (int i = 0; i < n; i++) k = std::min(k, display_area_scale(areas[i]));
    return k;
}

DisplayRect display_area(const DisplayRect &m, const DisplayRect *work)
{
    if (work) {
        const int x0 = std::max(m.x, work->x), y0 = std::max(m.y, work->y);
        const int x1 = std::min(m.x + m.w, work->x + work->w);
        const int y1 = std::min(m.y + m.h, work->y + work->h);
        if (x1 > x0 && y1 > y0) return {x0, y0, x1 - x0, y1 - y0};
    }
    // The margin holds the frame too, which display_area_scale takes off.
    const int panels = DISPLAY_DESKTOP_MARGIN - DISPLAY_FRAME_MARGIN_H;
    return {m.x, m.y + panels, m.w, std::max(0, m.h - panels)};
}

int display_area_scale(const DisplayRect &a)
{
    return display_fit(a.w - DISPLAY_FRAME_MARGIN_W, a.h - DISPLAY_FRAME_MARGIN_H);
}

bool display_open(int k)
{
    scale_chosen = k == 0;
    landing = scale_chosen;
    landing_until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int primary = 0;
    const std::vector<DisplayRect> monitors = monitors_or_desktop(&primary);
    std::vector<DisplayRect> areas;
    for (const DisplayRect &m : monitors) areas.push_back(area_of(m));
    if (k == 0) k = display_start_scale(areas.data(), int(areas.size()));
    window_scale = k;
    full = false;
    // The first look at where it landed, once the window manager has placed it.
    next_look = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    return open_window(k);
}

bool display_fullscreen()
{
    return full;
}

void display_follow_desktop()
{
    using namespace std::chrono;
    const auto now = steady_clock::now();
    if (now < next_look) return;
    next_look = now + milliseconds(250);
    refresh_follow();
    const DesktopWmState st = desktop_wm_state();
    if (!st.known) return;
    // Until the window manager has done what the game asked (or 2 s have passed), its
    // state is the old one, not a request.
    if (now < settling && st.full != wm_full) return;
    settling = {};
    if (!full && st.full) {
        display_set_fullscreen(true);
        return;
    }
    if (full && wm_full && !st.full) {
        display_set_fullscreen(false);
        return;
    }
    if (full) return;
    DisplayRect r{};
    if (!desktop_window_rect(&r)) return;
    if (st.maximized || st.w != r.w || st.h != r.h) {
        desktop_unmaximize(r.w, r.h);
        settle_for(500);
        return;
    }
    if (!scale_chosen) return;
    int primary = 0;
    const std::vector<DisplayRect> monitors = monitors_or_desktop(&primary);
    if (monitors.empty()) return;
    const DisplayFullPlace p =
        display_full_place(monitors.data(), int(monitors.size()), r.x + r.w / 2, r.y + r.h / 2);
    const DisplayRect area = area_of(monitors[size_t(p.monitor)]);
    const int fits = display_area_scale(area);
    // Landed: the window manager has placed the window (its frame has left the screen's
    // top left corner, where a window manager that places a window after mapping it
    // makes the frame) and it stood there at two looks running. Until then, and
    // afterwards, the scale only gets smaller where a monitor's area asks for it; after
    // 10 s without landing the window keeps its scale.
    bool grow = false;
    if (landing) {
        int fx = 0, fy = 0;
        const bool placed = desktop_frame_origin(&fx, &fy) && (fx != 0 || fy != 0);
        const bool same = placed && fx == landed_at.x && fy == landed_at.y;
        landed_at = {fx, fy, 0, 0};
        if (same) grow = true;
        if (same || std::chrono::steady_clock::now() > landing_until) landing = false;
    }
    if (fits == scale || (fits > scale && !grow)) return;
    home = area;
    have_monitor = true;
    window_scale = fits;
    if (open_window(fits)) return;
    fprintf(stderr, "hoplark: the window could not be opened again: %s\n", allegro_error);
    exit(1);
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
    display_follow_desktop();
    if (depth == 32) {
        const uint32_t *table = to_32.data();
        widen<uint32_t>(picture, wide, scale, [table](uint16_t v) { return table[v]; });
    } else if (scale == 1) {
        blit(picture, screen, 0, 0, left, top, GAME_W, GAME_H); // the same format: a plain copy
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
