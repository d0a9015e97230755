// web_gamepad.cpp: the pads through the Gamepad API's standard mapping, with the desktop's
// rules (src/machine/gamepad.cpp; the README's gamepad table): the first pad to come plays
// player 1, the next player 2, a later one takes the lowest free place or waits in line,
// the pad waiting longest takes the first place that comes free, and while no match runs a
// pad left alone as player 2 moves to player 1's place. The pads act only while the page
// has the focus; what a pad still holds when the focus comes back counts once it is let go
// and pressed again. The desktop reads SDL's event stream; the browser only offers a
// snapshot of each pad once an animation frame, so a control's press is its role appearing
// between two snapshots.
#include "web.h"

#include "../machine/pad_roles.h"

#include <allegro.h>
#include <emscripten/html5.h>

#include <cstring>
#include <deque>

namespace
{

using namespace pad_roles; // the roles and the keys they hold, as on the desktop

// The standard mapping's buttons by index. Not listed (shoulders, triggers, stick clicks,
// home): nothing.
constexpr struct {
    int button;
    unsigned does;
} BUTTONS[] = {
    {0, FACE},  {1, FACE},     {2, FACE},       {3, FACE},       {8, END},
    {9, PAUSE}, {12, MENU_UP}, {13, MENU_DOWN}, {14, WALK_LEFT}, {15, WALK_RIGHT},
};

// A pad the game follows: the Gamepad API's index and id name it while it stays plugged in.
struct pad {
    int index = -1;
    char id[64] = "";
    bool armed = false;   // menus: a face button counts as Enter once all were let go
    unsigned blocked = 0; // roles held when the focus came back, ignored until let go
    unsigned roles = 0;   // the roles held at the last snapshot
};
pad slots[2]; // player 1's, player 2's; index -1: free
std::deque<pad> waiting;

bool menus = true;
bool focus = true;
bool held[KEY_MAX], pressed[KEY_MAX], waited[KEY_MAX];

unsigned roles_of(const EmscriptenGamepadEvent &g)
{
    unsigned r = 0;
    for (const auto &b : BUTTONS)
        if (b.button < g.numButtons &&
            (g.digitalButton[b.button] || g.analogButton[b.button] > 0.5))
            r |= b.does;
    // The left stick: axis 0 left/right, axis 1 up/down, counted beyond the dead zone.
    if (g.numAxes >= 2) {
        if (g.axis[0] < -DEAD_ZONE) r |= WALK_LEFT;
        if (g.axis[0] > DEAD_ZONE) r |= WALK_RIGHT;
        if (g.axis[1] < -DEAD_ZONE) r |= MENU_UP;
        if (g.axis[1] > DEAD_ZONE) r |= MENU_DOWN;
    }
    return r;
}

// The keys roles r hold for the pad in place i (0 or 1), in the current phase.
template <typename F> void for_keys(unsigned r, int i, bool armed, F f)
{
    for (const auto &k : KEYS_OF) {
        if (!(r & k.role)) continue;
        if (const int key = key_of(k, i, menus, armed)) f(key);
    }
}

bool same(const pad &p, const EmscriptenGamepadEvent &g)
{
    return p.index == g.index && std::strncmp(p.id, g.id, sizeof p.id - 1) == 0;
}

// Free places go to the pads waiting longest; while no match runs a lone pad in player 2's
// place moves to player 1's.
void fill_places()
{
    for (pad &s : slots)
        if (s.index < 0 && !waiting.empty()) {
            s = waiting.front(); // what it holds now holds keys; a press is a change from it
            s.blocked = 0;
            waiting.pop_front();
        }
    if (menus && slots[0].index < 0 && slots[1].index >= 0) {
        slots[0] = slots[1];
        slots[0].blocked = 0;
        slots[1] = pad{};
    }
}

// The snapshot's pad g, still plugged in: the place it holds, or a new arrival.
pad *follow(const EmscriptenGamepadEvent &g)
{
    for (pad &s : slots)
        if (s.index >= 0 && same(s, g)) return &s;
    for (pad &w : waiting)
        if (same(w, g)) {
            w.roles = roles_of(g); // waiting in line: it plays nothing yet
            return nullptr;
        }
    // A pad plugged in: what it holds already holds keys, but is no press.
    pad p;
    p.index = int(g.index);
    std::strncpy(p.id, g.id, sizeof p.id - 1);
    p.roles = roles_of(g);
    for (pad &s : slots)
        if (s.index < 0) {
            s = p;
            return &s;
        }
    waiting.push_back(p);
    return nullptr;
}

} // namespace

void pad_poll(bool focused)
{
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
    const int n = emscripten_get_num_gamepads();
    // The pads gone since the last snapshot: what they held is let go, and their places are
    // taken again.
    bool present[2] = {false, false};
    EmscriptenGamepadEvent g;
    std::deque<pad> still;
    for (int i = 0; i < n; i++) {
        if (emscripten_get_gamepad_status(i, &g) != EMSCRIPTEN_RESULT_SUCCESS || !g.connected)
            continue;
        for (int s = 0; s < 2; s++) present[s] = present[s] || same(slots[s], g);
        for (const pad &w : waiting)
            if (same(w, g)) still.push_back(w);
    }
    for (int s = 0; s < 2; s++)
        if (!present[s]) slots[s] = pad{};
    waiting = still;
    fill_places();

    if (focused != focus) {
        focus = focused;
        for (bool &p : pressed) p = false;
        for (bool &w : waited) w = false;
        for (pad &s : slots) s.blocked = s.roles; // held on: counts once let go
    }
    for (int i = 0; i < n; i++) {
        if (emscripten_get_gamepad_status(i, &g) != EMSCRIPTEN_RESULT_SUCCESS || !g.connected)
            continue;
        pad *s = follow(g);
        if (!s) continue;
        const unsigned r = roles_of(g);
        const int place = int(s - slots);
        if (menus && !(r & FACE)) s->armed = true;
        s->blocked &= r;
        if (focus)
            for_keys(r & ~s->roles & ~s->blocked, place, s->armed,
                     [](int k) { pressed[k] = true; });
        s->roles = r;
    }
    fill_places();
    for (bool &h : held) h = false;
    if (focus)
        for (int i = 0; i < 2; i++)
            if (slots[i].index >= 0)
                for_keys(slots[i].roles & ~slots[i].blocked, i, slots[i].armed,
                         [](int k) { held[k] = true; });
}

void pad_menus(bool on)
{
    if (on != menus)
        for (pad &s : slots) s.armed = false;
    menus = on;
    fill_places(); // a match starts: a lone pad plays player 1
}

bool pad_key(int k)
{
    return k > 0 && k < KEY_MAX && held[k];
}

bool pad_take_press(int k)
{
    if (k <= 0 || k >= KEY_MAX) return false;
    const bool was = pressed[k];
    pressed[k] = waited[k] = false;
    return was;
}

void pad_pass_done()
{
    for (int k = 0; k < KEY_MAX; k++) {
        pressed[k] = pressed[k] && !waited[k];
        waited[k] = pressed[k];
    }
}
