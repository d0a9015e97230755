// web_display.cpp: the game's 640 x 480 picture on the page's canvas. The game draws in
// Allegro's 16-bit memory bitmap buffer, which under SYSTEM_NONE holds BGR 5-6-5 pixels;
// each frame is turned into RGBA through a table of all 65536 colours and put on the canvas
// (hoplark_web.js), which the page shows at the largest whole scale that fits, sharp.
#include "web.h"

#include "game.h"

#include <emscripten.h>

#include <cstdint>
#include <vector>

extern "C" {
// hoplark_web.js
void hl_display_start(int w, int h);
void hl_display_frame(const uint32_t *rgba);
int hl_fullscreen_now();
}

namespace
{

uint32_t rgba_of[65536];    // a 16-bit pixel as RGBA bytes in memory order
std::vector<uint32_t> rgba; // the frame as the canvas takes it
uint64_t frames = 0;

} // namespace

// Asks the browser for full screen (the game's area) or leaves it, and waits for its answer
// (main stays suspended meanwhile). Asked right after the key that chose the options
// screen's item was read, within the user activation that key press gave: the browser
// allows full screen only then. Refused, or not answered within 2 s, the mode stays.
// clang-format off
EM_ASYNC_JS(int, request_fullscreen, (int on), {
    const area = document.getElementById('area') || document.documentElement;
    const settle = function(p) {
        return Promise.race([
            p.then(function() { return true; }, function() { return false; }),
            new Promise(function(resolve) { setTimeout(resolve, 2000, false); })
        ]);
    };
    if (on && !document.fullscreenElement && area.requestFullscreen)
        await settle(area.requestFullscreen({navigationUI: 'hide'}));
    if (!on && document.fullscreenElement && document.exitFullscreen)
        await settle(document.exitFullscreen());
    return document.fullscreenElement ? 1 : 0;
});
// clang-format on

void display_start()
{
    for (int c = 0; c < 65536; c++)
        rgba_of[c] = uint32_t(getr16(c)) | uint32_t(getg16(c)) << 8 | uint32_t(getb16(c)) << 16 |
                     0xff000000u;
    rgba.assign(size_t(GAME_W) * GAME_H, 0xff000000u);
    hl_display_start(GAME_W, GAME_H);
}

void display_present()
{
    uint32_t *out = rgba.data();
    for (int y = 0; y < GAME_H; y++) {
        const uint16_t *row = reinterpret_cast<const uint16_t *>(buffer->line[y]);
        for (int x = 0; x < GAME_W; x++) *out++ = rgba_of[row[x]];
    }
    hl_display_frame(rgba.data());
    frames++;
}

uint64_t display_frames()
{
    return frames;
}

bool display_set_fullscreen(bool on)
{
    return (request_fullscreen(on ? 1 : 0) != 0) == on;
}

bool display_fullscreen()
{
    return hl_fullscreen_now() != 0;
}
