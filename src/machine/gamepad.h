// gamepad.h: gamepads as extra key sources, through SDL's game controller API (SDL's pad
// support only: no SDL window, sound or signal handlers). The first pad to arrive plays
// player 1, the next player 2; a pad plugged in later takes the lowest free place, or waits
// in line when both are taken, and the pad waiting longest takes a place as soon as one is
// free. While no match runs, a pad left alone as player 2 moves to player 1's place. What
// each control does is in the table at the top of gamepad.cpp. The pads act only while
// the game's window has the keyboard focus (pad_focus).
#pragma once

// Start-up, main thread, before the window opens: starts SDL's pad support and, when
// HOPLARK_PAD_SCRIPT names a file, the scripted pads (padscript.h; a bad script ends the
// program with one line and status 2). Pads already plugged in arrive at the first
// pad_poll. Where SDL's pad support cannot start, one line says so and the pads hold no
// keys.
void pad_start();

// Closes the pads and SDL (registered with atexit by pad_start; the tests call it too).
void pad_stop();

// Any thread, before every read of the keys (sys_key calls it). On the thread that called
// pad_start (the main thread): takes the pads plugged in and unplugged since the last call
// from SDL, reads the pads as they are at this moment and publishes the keys they hold,
// so a pad's press is seen exactly when a key's would be. On any other thread (the
// control tick on Allegro's timer thread) it does nothing: that thread only reads the
// published word through pad_key.
void pad_poll();

// Main thread: whether the menus (and the game-over screen) are showing rather than play.
// A face button held across the change does not count as Enter until it is let go.
void pad_menus(bool on);

// Main thread, before each read of the keys: whether the game's window has the keyboard
// focus. Without it the pads hold nothing and their presses are not kept; when it comes
// back, a control still held counts only once it is let go and pressed again.
void pad_focus(bool in);

// Main thread: whether a pad pressed the key since it was last read on this thread, in the
// current pass or the one before (see pad_pass_done), however soon it was let go; the
// press is used up. A press stands for the keys its control held in the phase (menus or
// play) it was made in.
bool pad_take_press(int k);

// Main thread, once a pass, after its frame is shown: presses of keys that a whole pass
// went by without reading are dropped.
void pad_pass_done();

// Any thread: non-zero while a pad holds the key (an Allegro KEY_* number), as published
// by the last pad_poll on the main thread.
int pad_key(int k);
