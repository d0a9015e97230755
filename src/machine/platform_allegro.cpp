// platform_allegro.cpp: the seam bound to the real machine through Allegro. Timer callbacks
// run on Allegro's timer thread; everything else here is called on the main thread,
// except sys_install_int, sys_remove_int, sys_key and sys_play_sample, which the
// callbacks call too.
#include "platform.h"
#include "clock.h"
#include "desktop.h"
#include "display.h"
#include "frame_limit.h"
#include "game.h"
#include "gamepad.h"
#include "keyboard.h"
#include "sound.h"

void sys_install_int(timer_proc proc, long period)
{
    clock_install(proc, period);
}
void sys_remove_int(timer_proc proc)
{
    clock_remove(proc);
}

// A pause stands the timers still where they are and pauses the tune where it is (the
// play loop, main.cpp, gives the desktop's idle back meanwhile).
void sys_pause(bool on)
{
    if (on) {
        clock_pause();
        midi_pause();
    } else {
        clock_resume();
        midi_resume();
    }
}
bool sys_focused()
{
    return keyboard_focused();
}
// The pads are read afresh before every read of the keys on the main thread, so that a
// pad's tap is seen exactly as the same key's would be. There a press made since the last
// read counts even when it was let go already (the menus, the game-over screen and the
// play loop's Escape read once a pass); the timer thread's control tick reads the state.
// The pads count only while the window has the keyboard focus, as the keys do.
int sys_key(int k)
{
    const bool focused = keyboard_focused();
    keyboard_poll();
    pad_focus(focused);
    pad_poll();
    const bool key_tap = keyboard_take_press(k), pad_tap = pad_take_press(k);
    return key[k] || (focused && pad_key(k)) || key_tap || pad_tap;
}

void sys_play_sample(int k)
{
    sound_play(k);
}

void sys_play_midi(int k, bool loop)
{
    play_midi(static_cast<MIDI *>(data[k].dat), loop ? -1 : 0);
}

void sys_stop_midi()
{
    stop_midi();
}
// A close request cuts a rest short, so that the loops see it on their next pass.
void sys_rest(int ms)
{
    for (int left = ms; left > 0 && !desktop_close_requested(); left -= 10)
        rest(left < 10 ? left : 10);
}
// Nothing watches the collision passes in the game.
void sys_collision_pass_done(int) {}
bool sys_close_requested()
{
    return desktop_close_requested();
}
// Every loop presents each pass, so the frame limit rests here.
void sys_present()
{
    display_present(buffer);
    full_sc = display_fullscreen() ? 1 : 0; // the window manager may have switched it
    keyboard_pass_done();
    pad_pass_done();
    frame_limit_wait();
}

// The menus show a pass's new picture before its rest; the pass goes on after the rest.
void sys_show()
{
    display_present(buffer);
}

// A failed mode switch leaves Allegro with no screen at all; display.cpp sets the mode that
// was in force again at once (the memory bitmaps survive), or ends the program.
bool sys_set_fullscreen(bool on)
{
    return display_set_fullscreen(on);
}

// The options screen runs on the main thread while only the cloud and popup ticks are
// installed, and those play no sample, so removing the sound cannot meet a play_sample.
bool sys_set_sound(bool on)
{
    if (!on) {
        sound_stop();
        return false;
    }
    return sound_start();
}
