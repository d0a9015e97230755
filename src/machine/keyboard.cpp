// keyboard.cpp: Allegro's keyboard with the taps kept and the window's focus followed.
// The presses come from Allegro's low-level keyboard callback on its X event thread; the
// main thread reads and uses them up. The timer thread's control tick reads key[] only:
// walking and jumping follow the key state, as always.
#include "keyboard.h"

#include <allegro.h>

#include <atomic>
#include <cstdint>
#include <ctime>

namespace
{

// Bit k of the pair: key k (KEY_MAX is 127) was pressed since it was last read.
std::atomic<uint64_t> pressed[2];
// Main thread: the presses that were waiting when the last pass ended.
uint64_t waited[2];
// Allegro's X event thread only: the keys down as the callback last heard, so that the X
// server's auto-repeat (more presses with no release) does not count as taps.
bool down[KEY_MAX];

std::atomic<bool> focused{false};
thread_local bool main_thread = false;

// Allegro's low-level keyboard callback: on Allegro's X event thread, once for every press
// (scancode) and release (scancode | 0x80) of a key, and for the releases Allegro makes
// when the window loses the focus.
void key_event(int scancode)
{
    const int k = scancode & 0x7f;
    if (scancode & 0x80) {
        down[k] = false;
        return;
    }
    if (down[k]) return; // auto-repeat
    down[k] = true;
    pressed[k / 64].fetch_or(uint64_t(1) << (k % 64), std::memory_order_relaxed);
}
END_OF_FUNCTION(key_event)

// Allegro's display switch callbacks: on Allegro's X event thread when the window gains or
// loses the keyboard focus (a window manager's focus change, a grab by another client).
void focus_in()
{
    focused.store(true, std::memory_order_relaxed);
}
void focus_out()
{
    focused.store(false, std::memory_order_relaxed);
}

} // namespace

bool keyboard_start()
{
    main_thread = true;
    keymap_set_places();
    if (install_keyboard() != 0) return false;
    LOCK_FUNCTION(key_event);
    keyboard_lowlevel_callback = key_event;
    keyboard_watch_focus();
    return true;
}

void keyboard_watch_focus()
{
    if (!main_thread) return; // the keyboard is not installed yet: keyboard_start will
    set_display_switch_callback(SWITCH_IN, focus_in);
    set_display_switch_callback(SWITCH_OUT, focus_out);
    if (window_focus_now())
        focus_in();
    else
        focus_out();
}

void keyboard_poll()
{
    if (!main_thread) return;
    // A window made afresh (a switch to full screen and back) can be given the focus with
    // no focus event for it: while the game believes it has none, it asks now and then.
    static int64_t asked_ns = 0;
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const int64_t now = int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    if (!keyboard_focused() && now - asked_ns > 250000000) {
        asked_ns = now;
        if (window_focus_now()) focus_in();
    }
    if (!keymap_changed() || !keymap_set_places()) return;
    // The places moved (another keyboard's key codes): Allegro reads its map afresh.
    remove_keyboard();
    install_keyboard();
}

bool keyboard_take_press(int k)
{
    if (!main_thread || k <= 0 || k >= KEY_MAX) return false;
    const uint64_t bit = uint64_t(1) << (k % 64);
    waited[k / 64] &= ~bit;
    return pressed[k / 64].fetch_and(~bit, std::memory_order_relaxed) & bit;
}

void keyboard_pass_done()
{
    for (int i = 0; i < 2; i++) {
        pressed[i].fetch_and(~waited[i], std::memory_order_relaxed);
        waited[i] = pressed[i].load(std::memory_order_relaxed);
    }
}

bool keyboard_focused()
{
    return focused.load(std::memory_order_relaxed);
}
