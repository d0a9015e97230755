// platform_web.cpp: the seam of platform.h bound to the browser. The timers, with the play
// loop's pause, are the virtual clock's (src/vclock), paced by real time (web_clock.cpp);
// everything here runs on the page's one thread, the timer callbacks included (inside the
// clock's catching up, at each animation frame).
#include "platform.h"
#include "game.h"
#include "web.h"

// The keys and the pads: in the timer callbacks (the control tick) the state only; in the
// main loops (the menus, the game-over screen, the play loop's Escape and pause tests) a
// press made since the last read counts even when it was let go already. The pads count
// only while the page has the focus.
int sys_key(int k)
{
    if (clock_in_callback()) return keyboard_down(k) || pad_key(k);
    const bool key_tap = keyboard_take_press(k), pad_tap = pad_take_press(k);
    return keyboard_down(k) || pad_key(k) || key_tap || pad_tap;
}

void sys_play_sample(int k)
{
    sound_play(k);
}

void sys_play_midi(int k, bool loop)
{
    sound_tune(k, loop);
}

void sys_stop_midi()
{
    sound_tune_stop();
}

void sys_rest(int ms)
{
    clock_rest(ms);
}

// Every loop presents once a pass: the picture goes to the canvas, and the pass waits for
// the next animation frame (the frame limit: the display's rate).
void sys_present()
{
    display_present();
    full_sc = display_fullscreen() ? 1 : 0; // the browser may have left full screen itself
    keyboard_pass_done();
    pad_pass_done();
    clock_next_frame();
}

// The menus show a pass's new picture before its rest; the rest waits for the frames.
void sys_show()
{
    display_present();
}

// Nothing watches the collision passes in the browser.
void sys_collision_pass_done(int) {}

bool sys_focused()
{
    return keyboard_focused();
}

// A page has no close button of its own: closing the tab simply ends it.
bool sys_close_requested()
{
    return false;
}

bool sys_set_fullscreen(bool on)
{
    return display_set_fullscreen(on);
}

bool sys_set_sound(bool on)
{
    return sound_set(on);
}
