// keyboard.h: the keyboard as the game reads it, on top of Allegro's key[] state.
//  - Player 2's keys by their place on the keyboard (keymap_x11.cpp): the keys in the places
//    of W, A and D on a US keyboard, whatever letters the layout puts there.
//  - Taps kept for the main thread's loops: a key pressed and let go between two reads of
//    it by the menus, the game-over screen or the play loop's Escape test still counts once.
//  - Whether the game's window has the keyboard focus (the pads follow it, gamepad.h).
#pragma once

// Start-up, main thread, once Allegro runs with its window open: sets player 2's keys by
// place (below), installs Allegro's keyboard and starts watching taps and the focus.
// Returns false when the keyboard cannot be read.
bool keyboard_start();

// Main thread: Allegro's display switch callbacks set to follow the focus, and the focus
// asked afresh. keyboard_start does it; on Windows every mode set and every change of the
// switch mode drops the callbacks, so desktop_window_made does it again after each.
// Nothing before keyboard_start.
void keyboard_watch_focus();

// Main thread, before each read of the keys: follows a change of the keyboard's layout
// (keymap_poll). Does nothing on other threads.
void keyboard_poll();

// Main thread (the thread that called keyboard_start). Whether the key was pressed since
// the last read of it on this thread, in the current pass or the one before (see
// keyboard_pass_done); the press is used up either way. False on any other thread.
bool keyboard_take_press(int k);

// Main thread, once a pass, after its frame is shown: presses of keys that a whole pass
// went by without reading are dropped, so that a press counts only for the pass after it
// was made (the first pass of the next loop, when a loop has just ended).
void keyboard_pass_done();

// Any thread: whether the game's window has the keyboard focus, as the X server last told.
bool keyboard_focused();

// keymap_x11.cpp. Before install_keyboard and whenever the layout changes: sets Allegro's
// [xkeymap] keycodeN overrides (in memory) so that the letter keys report the key of their
// place on a US keyboard, found by the XKB names of the places (AD02 is the W place, AC01
// A, AC03 D). Where the X server names no places, nothing is overridden and the keys
// follow their letters. Returns whether the overrides changed.
bool keymap_set_places();
// Main thread: whether the X server told of a keyboard mapping change since the last call
// (a connection of its own, so that Allegro's reading of the events is left alone).
bool keymap_changed();
// Main thread, once the window is open: whether it has the keyboard focus now, asked of
// the X server (Allegro's switch callbacks tell only of changes from then on).
bool window_focus_now();
