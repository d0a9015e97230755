// padscript.h: scripted gamepads for tests and demonstrations. HOPLARK_PAD_SCRIPT=FILE
// makes the game attach SDL virtual game controllers and drive them from FILE, one event a
// line:
//
//   T attach P        T detach P
//   T down P BUTTON   T up P BUTTON
//   T axis P AXIS VALUE
//
// T in seconds since the program started (never less than the line before), P the pad
// 0-3, BUTTON and AXIS in SDL's game controller names (a, b, x, y, back, start, dpup,
// leftshoulder, ...; leftx, lefty, lefttrigger, ...), VALUE -32768 ... 32767. '#' starts a
// comment. From SDL on, a scripted pad takes the path a real one does.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct pad_event {
    enum kind { ATTACH, DETACH, DOWN, UP, AXIS } what;
    double t;    // seconds since the program started
    int pad;     // 0-3
    int control; // an SDL_GameControllerButton or SDL_GameControllerAxis; -1 for (de)attach
    int value;   // AXIS: -32768 ... 32767
    int line;
};

// Reads a script's text. On the first bad line returns false with why set to
// "line N: what is wrong", the line's words shown with their odd bytes as \xNN.
bool pad_script_parse(const std::string &text, std::vector<pad_event> &events, std::string &why);

// A script is a regular file of at most this many bytes (a UTF-8 byte order mark at its
// start is skipped; control characters other than tabs are refused).
constexpr size_t PAD_SCRIPT_MAX_BYTES = 1 << 20;

// Reads the script file at path into text, never waiting on it; false with why set when it
// is not a regular file, is too large or cannot be read.
bool pad_script_read(const char *path, std::string &text, std::string &why);

// Start-up, main thread: reads the script in path. A script that cannot be read or has a
// bad line ends the program with "hoplark: FILE: line N: what is wrong" (or the reason it
// cannot be read) and status 2; bytes that a terminal would act on are shown as \xNN.
void pad_script_load(const char *path);

// The script's file name as the messages show it.
const std::string &pad_script_name();

// Main thread, from pad_poll before SDL is asked for the pads: attaches, detaches and sets
// the scripted pads for the events that have fallen due. Events for the same control of a
// pad that fall due together are applied one call apart, so that a busy machine that
// comes late to a short tap still sees it pressed.
void pad_script_step();

// Detaches every scripted pad (pad_stop, before SDL is shut).
void pad_script_stop();
