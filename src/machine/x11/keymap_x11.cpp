// keymap_x11.cpp: the letter keys by their place on the keyboard under X. Allegro names
// each X key by the first letter it types, so on a French layout the key in the place of a
// US "A" reports KEY_Q and player 2 walks left with the key on the top row. The X key codes
// of the places do not change with the layout, and XKB names each place (AC01 is the US
// "A" place on every layout); from those names the game tells Allegro, through its own
// per-key-code overrides ([xkeymap] keycodeN, set in memory), which key each place is on a
// US keyboard. The arrows, Enter and Escape are the same everywhere and keep Allegro's map.
#include "keyboard.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <allegro.h>
#include <xalleg.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace
{

// The main block of a US keyboard: each place's XKB name and the key it is there.
const struct {
    const char *place;
    int key;
} US_PLACES[] = {
    {"TLDE", KEY_TILDE},      {"AE01", KEY_1},         {"AE02", KEY_2},
    {"AE03", KEY_3},          {"AE04", KEY_4},         {"AE05", KEY_5},
    {"AE06", KEY_6},          {"AE07", KEY_7},         {"AE08", KEY_8},
    {"AE09", KEY_9},          {"AE10", KEY_0},         {"AE11", KEY_MINUS},
    {"AE12", KEY_EQUALS},     {"AD01", KEY_Q},         {"AD02", KEY_W},
    {"AD03", KEY_E},          {"AD04", KEY_R},         {"AD05", KEY_T},
    {"AD06", KEY_Y},          {"AD07", KEY_U},         {"AD08", KEY_I},
    {"AD09", KEY_O},          {"AD10", KEY_P},         {"AD11", KEY_OPENBRACE},
    {"AD12", KEY_CLOSEBRACE}, {"AC01", KEY_A},         {"AC02", KEY_S},
    {"AC03", KEY_D},          {"AC04", KEY_F},         {"AC05", KEY_G},
    {"AC06", KEY_H},          {"AC07", KEY_J},         {"AC08", KEY_K},
    {"AC09", KEY_L},          {"AC10", KEY_SEMICOLON}, {"AC11", KEY_QUOTE},
    {"BKSL", KEY_BACKSLASH},  {"AC12", KEY_BACKSLASH}, {"LSGT", KEY_BACKSLASH2},
    {"AB01", KEY_Z},          {"AB02", KEY_X},         {"AB03", KEY_C},
    {"AB04", KEY_V},          {"AB05", KEY_B},         {"AB06", KEY_N},
    {"AB07", KEY_M},          {"AB08", KEY_COMMA},     {"AB09", KEY_STOP},
    {"AB10", KEY_SLASH},
};
// Player 2's places: without all three named, nothing is overridden.
const char *const PLAYER2_PLACES[] = {"AD02", "AC01", "AC03"};

std::map<int, int> in_force; // key code -> Allegro key, as set in [xkeymap]
Display *watch = nullptr;    // the connection that hears of mapping changes

// The overrides the X server's key names call for now; empty where it names no places.
std::map<int, int> overrides_now(Display *d)
{
    std::map<int, int> o;
    XkbDescPtr kb = XkbGetMap(d, 0, XkbUseCoreKbd);
    if (!kb) return o;
    if (XkbGetNames(d, XkbKeyNamesMask, kb) == Success && kb->names && kb->names->keys) {
        std::map<std::string, int> code_of;
        for (int kc = kb->min_key_code; kc <= kb->max_key_code; kc++) {
            const std::string name(kb->names->keys[kc].name,
                                   strnlen(kb->names->keys[kc].name, XkbKeyNameLength));
            if (!name.empty() && !code_of.count(name)) code_of[name] = kc;
        }
        bool named = true;
        for (const char *p : PLAYER2_PLACES) named = named && code_of.count(p);
        if (named)
            for (const auto &u : US_PLACES) {
                const auto c = code_of.find(u.place);
                if (c != code_of.end() && !o.count(c->second)) o[c->second] = u.key;
            }
    }
    XkbFreeKeyboard(kb, 0, True);
    return o;
}

std::string option(int keycode)
{
    return "keycode" + std::to_string(keycode);
}

} // namespace

bool keymap_set_places()
{
    if (!watch) {
        int major = XkbMajorVersion, minor = XkbMinorVersion, reason = 0;
        watch = XkbOpenDisplay(nullptr, nullptr, nullptr, &major, &minor, &reason);
        if (!watch) return false; // no XKB: the keys follow their letters
        XkbSelectEvents(watch, XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask,
                        XkbNewKeyboardNotifyMask | XkbMapNotifyMask);
    }
    const std::map<int, int> want = overrides_now(watch);
    if (want == in_force) return false;
    for (const auto &o : in_force) set_config_string("xkeymap", option(o.first).c_str(), nullptr);
    for (const auto &o : want) set_config_int("xkeymap", option(o.first).c_str(), o.second);
    in_force = want;
    return true;
}

bool keymap_changed()
{
    if (!watch) return false;
    bool changed = false;
    while (XPending(watch)) {
        XEvent e;
        XNextEvent(watch, &e);
        changed = true; // only the keyboard's events are selected
    }
    return changed;
}

bool window_focus_now()
{
    XLOCK();
    Window w = None;
    int revert = 0;
    XGetInputFocus(_xwin.display, &w, &revert);
    bool in = w == _xwin.wm_window || w == _xwin.window || w == _xwin.fs_window;
    if (w == PointerRoot) { // no window manager: the keys go to the window under the pointer
        Window root, child;
        int rx, ry, x, y;
        unsigned mask;
        XQueryPointer(_xwin.display, DefaultRootWindow(_xwin.display), &root, &child, &rx, &ry, &x,
                      &y, &mask);
        in = child != None && (child == _xwin.wm_window || child == _xwin.fs_window);
    }
    XUNLOCK();
    return in;
}
