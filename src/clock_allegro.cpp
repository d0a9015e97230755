// clock_allegro.cpp: the seam bound to the real machine through Allegro. Timer callbacks
// run on Allegro's timer thread; everything else here is called on the main thread,
// except sys_install_int, sys_remove_int, sys_key and sys_play_sample, which the
// callbacks call too.
#include "clock.h"
#include "game.h"
#include "sound.h"

#include <cstdio>
#include <cstdlib>

void sys_install_int(timer_proc proc, long period)
{
    install_int_ex(proc, period);
}
void sys_remove_int(timer_proc proc)
{
    remove_int(proc);
}
int sys_key(int k)
{
    return key[k];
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
void sys_rest(int ms)
{
    rest(ms);
}
void sys_present()
{
    blit(buffer, screen, 0, 0, 0, 0, 640, 480);
}

// A failed mode switch leaves Allegro with no screen at all; the mode that was in force
// is set again at once (the memory bitmaps survive), and if even that fails the game
// cannot go on.
bool sys_set_fullscreen(bool on)
{
    int want = on ? GFX_AUTODETECT_FULLSCREEN : GFX_AUTODETECT_WINDOWED;
    int back = on ? GFX_AUTODETECT_WINDOWED : GFX_AUTODETECT_FULLSCREEN;
    set_color_depth(16);
    if (set_gfx_mode(want, 640, 480, 0, 0) == 0) {
        set_window_title("Hoplark");
        return true;
    }
    set_color_depth(16);
    if (set_gfx_mode(back, 640, 480, 0, 0) != 0) {
        fprintf(stderr, "hoplark: the display mode could not be switched, nor set back: %s\n",
                allegro_error);
        exit(1);
    }
    set_window_title("Hoplark");
    return false;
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
