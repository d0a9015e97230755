// web_probe.cpp: what the page's tests read of the game, as exported functions they call
// directly (Module._name: never through ccall, which closes a page whose main is suspended):
// the game state by its names in state.def, as hoplark-sim's --trace has them, the frames
// drawn, the virtual time, the screen shown and the sound asked for.
#include "crowd_index.h"
#include "game.h"
#include "web.h"

#include "vclock.h"

#include <emscripten.h>

#include <cmath>
#include <string>

namespace
{

struct probe_var {
    const char *name;
    double (*get)(int i);
    void (*set)(int i, double v);
    int size; // 0: a scalar
};

const probe_var VARS[] = {
#define STATE(type, name, load, reset, trace, result)                                              \
    {#name, [](int) { return double(name.get()); }, [](int, double v) { name = type(v); }, 0},
#define STATE_POOL(type, name)                                                                     \
    {#name, [](int i) { return double(name[i].get()); },                                           \
     [](int i, double v) { name[i] = type(v); }, zep_ile + 1},
#define STATE_ARRAY(type, name, n)                                                                 \
    {#name, [](int i) { return double(name[i].get()); },                                           \
     [](int i, double v) { name[i] = type(v); }, n},
#include "state.def"
};

} // namespace

// The page's tests, on the page's thread, whenever they like.
extern "C" {

// The variables' names as JSON, [name, size] in the table's order.
EMSCRIPTEN_KEEPALIVE const char *hoplark_var_names()
{
    static std::string json;
    if (json.empty()) {
        json = "[";
        for (const probe_var &v : VARS)
            json += std::string(json.size() > 1 ? "," : "") + "[\"" + v.name + "\"," +
                    std::to_string(v.size) + "]";
        json += "]";
    }
    return json.c_str();
}

// Variable number n of the table (element i of an array); NaN for a number out of range.
EMSCRIPTEN_KEEPALIVE double hoplark_var(int n, int i)
{
    if (n < 0 || n >= int(std::size(VARS))) return __builtin_nan("");
    const probe_var &v = VARS[n];
    if (v.size ? i < 0 || i >= v.size : i != 0) return __builtin_nan("");
    return v.get(i);
}

// Sets variable number n (element i of an array), as hoplark-sim's --set does: for the
// benchmark's crowds. After writing the enemy pool, call hoplark_pool_changed.
EMSCRIPTEN_KEEPALIVE void hoplark_set(int n, int i, double value)
{
    if (!std::isnan(hoplark_var(n, i))) VARS[n].set(i, value);
}

// The enemy pool was written from outside: the crowd index is built afresh.
EMSCRIPTEN_KEEPALIVE void hoplark_pool_changed()
{
    zep_index_reset();
}

// The main thread's work between two animation frames (the clock's callbacks, the game's
// pass, the picture to the canvas), in milliseconds: 0 the frames measured, 1 their sum,
// 2 the longest; 3 starts afresh.
EMSCRIPTEN_KEEPALIVE double hoplark_work(int what)
{
    return clock_work(what);
}

EMSCRIPTEN_KEEPALIVE double hoplark_frames()
{
    return double(display_frames());
}

// The virtual time in seconds since the game started (a new game starts it at 0).
EMSCRIPTEN_KEEPALIVE double hoplark_vtime()
{
    return double(vclock::now()) / double(vclock::HZ);
}

EMSCRIPTEN_KEEPALIVE int hoplark_screen()
{
    return web_screen_now();
}

EMSCRIPTEN_KEEPALIVE int hoplark_games()
{
    return web_games();
}

// How often the game asked for sample or tune k since the page loaded.
EMSCRIPTEN_KEEPALIVE int hoplark_asked(int k)
{
    return sound_asked(k);
}

} // extern "C"
