// web.h: the browser's machine side, file by file. One thread does everything: the game's
// own loops run on it under Asyncify, suspended while they wait for the next animation
// frame, and the page's events (keys, the focus, clicks) and the timer callbacks of the
// virtual clock run on it in between.
#pragma once

#include <cstdint>

// ---- web_clock.cpp: the virtual clock paced by real time ----------------------------------

// Start-up and every new game: the clock's hooks set (the callbacks' sys_key reads the key
// state only) and the pace taken up from now.
void clock_start();
// Whether a timer callback of the virtual clock is running now.
bool clock_in_callback();
// Waits for the next animation frame, then runs every callback due up to real time (at most
// CATCH_UP_MAX at once: after a stall or a hidden page the rest is let go) and reads the
// pads. The frame limit: the game presents once an animation frame.
void clock_next_frame();
// The work between two animation frames in milliseconds: 0 frames measured, 1 their sum, 2 the
// longest; 3 starts the count afresh (and answers 0).
double clock_work(int what);
// Moves the clock on by ms milliseconds at once, then waits for animation frames until real
// time has caught up with it.
void clock_rest(int ms);

// ---- web_keyboard.cpp: the page's keys, taps and focus ------------------------------------

void keyboard_start();
// Whether key k (an Allegro KEY_* number) is held now.
bool keyboard_down(int k);
// Whether key k was pressed since its last read in the current pass or the one before; the
// press is used up. As on the desktop, for the main loops only (not for the callbacks).
bool keyboard_take_press(int k);
// Once a pass, after its frame is shown: presses a whole pass went by without reading go.
void keyboard_pass_done();
// Whether the page has the keyboard focus and is shown. A loss of the focus since the last
// call answers false once even when the focus is back already, so that the play loop sees
// every loss however short.
bool keyboard_focused();
// Whether the page has the keyboard focus and is shown, now (the pads follow it).
bool keyboard_focused_now();
// Every key let go (start of a new game).
void keyboard_release_all();
// A key press or a click since the last call (the start screen's "press a key").
bool keyboard_take_any();

// ---- web_gamepad.cpp: the pads through the Gamepad API ------------------------------------

// Once an animation frame: the pads read, their places kept, what they hold published.
void pad_poll(bool focused);
// Whether the menus (and the game-over screen) show rather than play.
void pad_menus(bool on);
bool pad_key(int k);
bool pad_take_press(int k);
void pad_pass_done();

// ---- web_display.cpp: the picture on the page's canvas ------------------------------------

void display_start();
// The 640 x 480 picture in buffer turned into RGBA and put on the canvas.
void display_present();
uint64_t display_frames(); // pictures put on the canvas since the page loaded
// Full screen through the Fullscreen API; whether the mode asked for is in force.
bool display_set_fullscreen(bool on);
bool display_fullscreen(); // whether the game's area is in full screen now

// ---- web_sound.cpp: samples and tunes through WebAudio ------------------------------------

void sound_start();
void sound_play(int k);
void sound_tune(int k, bool loop);
void sound_tune_stop();
void sound_tune_pause(bool on);
bool sound_set(bool on);
// How often the game asked for sample or tune k (sys_play_sample, sys_play_midi).
int sound_asked(int k);

// ---- web_main.cpp -------------------------------------------------------------------------

// The screen the game shows, for the page's tests.
enum web_screen { WEB_START, WEB_MENU, WEB_PLAY, WEB_PAUSED, WEB_GAME_OVER };
web_screen web_screen_now();
int web_games(); // games started since the page loaded (a new start after Exit adds one)
