// platform.h: the platform interface, the one seam between the game and the machine.
//
// Everything the game sources need from the machine while play runs goes through these
// functions: timers, the key state, samples, tunes, rests and the copy of a finished
// frame to the display. The game executable binds them to Allegro (platform_allegro.cpp);
// the simulator and the tests bind them to a virtual clock (src/vclock/vclock.cpp and
// sim/platform_virtual.cpp).
// The same game sources are compiled against both.
#pragma once

#include <cstdint>

using timer_proc = void (*)();

// Installs proc with a period in timer units (1193181 per second), or, if it is already
// installed, changes only its period, retroactively. Callable from any thread.
void sys_install_int(timer_proc proc, long period);
// Stops proc; a callback may remove itself (its current call finishes).
void sys_remove_int(timer_proc proc);
// Non-zero while the key (an Allegro KEY_* number) is held.
int sys_key(int k);
// Plays archive sample k at full volume, centre, normal pitch, no loop (on the real
// machine, not again within 40 ms of its last start: see sound.cpp).
void sys_play_sample(int k);
// Starts archive tune k (looping or not); stops the tune.
void sys_play_midi(int k, bool loop);
void sys_stop_midi();
// Waits ms milliseconds (the virtual clock advances instead).
void sys_rest(int ms);
// Copies the finished frame in buffer to the display.
void sys_present();
// Copies the picture in buffer to the display in the middle of a pass, before the pass
// rests: the presses of keys the pass has still to read stay kept for it, and the frame
// limit does not wait.
void sys_show();
// Called by every collision pass that got past its opening test, at its end, with the
// pass's player (1 or 2), on the thread of the pass. The game's machine does nothing; the
// virtual machine hands it to the checks that watch every pass (vclock::set_pass_hook).
void sys_collision_pass_done(int player);
// The play loop's pause, main thread: with true every installed timer stands still where
// it is (no callback is called until the pause ends) and the tune pauses; with false the
// timers go on as if the pause had not been, and the tune goes on. The game's rules never
// read it.
void sys_pause(bool on);
// Whether the game's window has the keyboard focus (the keys reach it). Any thread.
bool sys_focused();
// Whether the player closed the game's window from the desktop (its close button); the
// game then ends as Exit ends it. Any thread.
bool sys_close_requested();

// Options screen. Switches the display to full screen or back to a window; returns
// whether the requested mode is now in force (on failure the previous mode is back).
bool sys_set_fullscreen(bool on);
// Removes the sound system, or installs it again with the fallback chain; returns
// whether the sound system is installed afterwards.
bool sys_set_sound(bool on);
