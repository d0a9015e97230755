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

// Without memory for the widened picture the mode counts as failed; the next one tried is
// smaller.
bool set_mode(int card, int k, int w, int h)
{
    if (depth == 0) depth = choose_depth();
    set_color_depth(depth);
    const bool ok = set_gfx_mode(card, w, h, 0, 0) == 0;
    set_color_depth(16);
    return ok && settle(k, w, h);
}

bool open_window(int k)
{
    if (set_mode(GFX_AUTODETECT_WINDOWED, k, 640 * k, 480 * k)) return true;
    return k > 1 && set_mode(GFX_AUTODETECT_WINDOWED, 1, 640, 480);
}

// Full screen at the desktop's resolution, else the 640 x 480 full-screen mode.
bool open_full_screen()
{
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

bool display_open(int k)
{
    if (k == 0) {
        int w = 0, h = 0;
        k = get_desktop_resolution(&w, &h) == 0 ? display_fit(w, h - DISPLAY_DESKTOP_MARGIN) : 1;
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
