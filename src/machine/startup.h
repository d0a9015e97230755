// startup.h: the game executable's start-up, shared with the measuring program.
#pragma once

#include <string>

// Ends the program with "hoplark: what" on stderr and status 1.
[[noreturn]] void game_fail(const std::string &what);

// The way out, on the main thread, for Exit and for the window's close button alike: the
// timer callbacks and the sound removed, the archive unloaded, status 0.
[[noreturn]] void game_quit();

// The command line: returns the window's scale asked for with --scale N (1 ... 8), or 0
// for the largest that fits the desktop, and sets the frame limit asked for with
// --max-fps N (frame_limit.h; 0 for none; without it the display's rate). --help and
// --version print and end the program with status 0 (1 if stdout cannot take them);
// anything else unknown prints the usage on stderr and ends it with status 2.
int game_options(int argc, char **argv);

// Start-up, once, before the first match: the gamepads, Allegro, the window (at the given
// scale, 0 for the largest that fits), keyboard, timer, sound, the random seed, the attached
// archive, the screen buffers and the background. Every step the game cannot do without
// ends the program through game_fail; a missing sound device only silences it.
void game_init(int scale = 0);

// From then on, losing the X display (the server stopping, or the window closed from
// outside) ends the program with "hoplark: lost the connection to the display ..." on
// stderr and status 1, whichever thread meets it. game_init calls it first.
void display_loss_ends_game();
