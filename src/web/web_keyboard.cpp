// web_keyboard.cpp: the page's keys by KeyboardEvent.code, that is by their place on the
// keyboard: KeyA, KeyD and KeyW are player 2's whatever the layout types there, as the
// desktop takes them by place. The game's keys are kept from the page (no scrolling, no
// find-as-you-type); every other key is left to the browser. Taps are kept as the desktop's
// keyboard keeps them: a press counts once for the main loops even when the key was let go
// before they read it, and a press left unread for a whole pass is dropped.
#include "web.h"

#include <allegro.h>
#include <emscripten/html5.h>

#include <cstdint>
#include <cstring>

extern "C" int hl_page_focused(); // hoplark_web.js

namespace
{

// The game's keys by their code.
constexpr struct {
    const char *code;
    int key;
} KEYS[] = {
    {"ArrowLeft", KEY_LEFT}, {"ArrowRight", KEY_RIGHT}, {"ArrowUp", KEY_UP},
    {"ArrowDown", KEY_DOWN}, {"Enter", KEY_ENTER},      {"NumpadEnter", KEY_ENTER},
    {"Escape", KEY_ESC},     {"KeyA", KEY_A},           {"KeyD", KEY_D},
    {"KeyW", KEY_W},         {"KeyP", KEY_P},           {"Pause", KEY_PAUSE},
};

bool down[KEY_MAX];
uint64_t pressed[2], waited[2]; // bit k of the pair: key k, as in the desktop's keyboard
bool shown = true, has_focus = true;
bool lost = false; // the focus went since keyboard_focused() last answered
bool any = false;  // a key or a click since keyboard_take_any()

int key_of(const char *code)
{
    for (const auto &k : KEYS)
        if (std::strcmp(k.code, code) == 0) return k.key;
    return 0;
}

void let_go_all()
{
    for (bool &d : down) d = false;
}

// The page's keydown and keyup, on the window: once a press (again while held, with
// repeat set) and once a release. true keeps the key from the page (preventDefault).
EM_BOOL key_event(int type, const EmscriptenKeyboardEvent *e, void *)
{
    if (type == EMSCRIPTEN_EVENT_KEYDOWN) any = true;
    // With Ctrl, Alt or Meta a key is the browser's (Ctrl+D, Alt+Left...).
    const int k = e->ctrlKey || e->altKey || e->metaKey ? 0 : key_of(e->code);
    if (!k) return EM_FALSE;
    if (type == EMSCRIPTEN_EVENT_KEYUP) {
        down[k] = false;
    } else if (!down[k] && !e->repeat) {
        down[k] = true;
        pressed[k / 64] |= uint64_t(1) << (k % 64);
    }
    return EM_TRUE;
}

// A press of the mouse or a touch on the page, once each: only the start screen reads it.
EM_BOOL click_event(int, const EmscriptenMouseEvent *, void *)
{
    any = true;
    return EM_FALSE;
}

// The window's focus and blur: once each time the page gains or loses the keyboard focus
// (another window or tab to the front). Losing it lets every key go.
EM_BOOL focus_event(int type, const EmscriptenFocusEvent *, void *)
{
    has_focus = type == EMSCRIPTEN_EVENT_FOCUS;
    if (!has_focus) {
        lost = true;
        let_go_all();
    }
    return EM_FALSE;
}

// The document's visibilitychange: the page hidden (another tab, a minimised window) or
// shown again.
EM_BOOL visibility_event(int, const EmscriptenVisibilityChangeEvent *e, void *)
{
    shown = !e->hidden;
    if (!shown) {
        lost = true;
        let_go_all();
    }
    return EM_FALSE;
}

} // namespace

void keyboard_start()
{
    const char *win = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(win, nullptr, EM_TRUE, key_event);
    emscripten_set_keyup_callback(win, nullptr, EM_TRUE, key_event);
    emscripten_set_mousedown_callback(win, nullptr, EM_TRUE, click_event);
    emscripten_set_focus_callback(win, nullptr, EM_TRUE, focus_event);
    emscripten_set_blur_callback(win, nullptr, EM_TRUE, focus_event);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, visibility_event);
    EmscriptenVisibilityChangeEvent v;
    if (emscripten_get_visibility_status(&v) == EMSCRIPTEN_RESULT_SUCCESS) shown = !v.hidden;
    has_focus = hl_page_focused() != 0;
}

bool keyboard_down(int k)
{
    return k > 0 && k < KEY_MAX && down[k];
}

bool keyboard_take_press(int k)
{
    if (k <= 0 || k >= KEY_MAX) return false;
    const uint64_t bit = uint64_t(1) << (k % 64);
    waited[k / 64] &= ~bit;
    const bool was = pressed[k / 64] & bit;
    pressed[k / 64] &= ~bit;
    return was;
}

void keyboard_pass_done()
{
    for (int i = 0; i < 2; i++) {
        pressed[i] &= ~waited[i];
        waited[i] = pressed[i];
    }
}

bool keyboard_focused_now()
{
    return shown && has_focus;
}

bool keyboard_focused()
{
    const bool was_lost = lost;
    lost = false;
    return keyboard_focused_now() && !was_lost;
}

void keyboard_release_all()
{
    let_go_all();
    pressed[0] = pressed[1] = waited[0] = waited[1] = 0;
}

bool keyboard_take_any()
{
    const bool was = any;
    any = false;
    return was;
}
