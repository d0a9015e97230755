// simmatch.h: one match of Hoplark on the virtual clock, from the moment a game mode is
// chosen in the menu to the end of play. Shared by hoplark-sim and the tests: the same
// game sources run as in the game, with the main thread's play loop replaced by frames
// at fixed virtual times and the keyboard by a list of timed key events.
#pragma once

#include "vmachine.h"

#include "game.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <variant>
#include <vector>

// Starts Allegro headless (no display, memory bitmaps, 16-bit colour), loads and checks the
// archive at dat_path (archive_load_path) into `data` and creates `buffer` and `tlo`: the
// start-up of hoplark-sim, the tests and the benchmarks. Once per process; later calls
// return the first result. On failure *why says what went wrong.
bool sim_setup(const char *dat_path, std::string *why);

// ---- key scripts -----------------------------------------------------------------------

struct sim_key_event {
    int64_t t; // timer units since play start
    int key;   // Allegro KEY_* number
    bool down;
};

// Allegro key number of a script key name (LEFT RIGHT UP A D W ESC P PAUSE); -1 if none.
int sim_key_code(const std::string &name);
// Reads a key script: lines "T down KEY" or "T up KEY", T in seconds since play start,
// '#' starts a comment, blank lines are skipped. Events come out ordered by time, those
// at the same time in file order. On a bad line returns false with *why naming the line
// and what was expected.
bool sim_parse_keys(std::istream &in, std::vector<sim_key_event> *out, std::string *why);

// ---- the game state by name -------------------------------------------------------------

// One game-state variable, a row of state.def: a scalar (size 0) or an array with indices
// 0 ... size - 1.
struct sim_var {
    const char *name;
    std::variant<relaxed<s32> *, relaxed<s16> *, relaxed<flag> *> p; // the variable or its [0]
    int size;
    int trace;  // its place among the state fields of a trace line, 1 ...; 0: not traced
    int result; // its place among the state fields of the closing line; 0: not there
    int64_t get(int i = 0) const;
    void set(int64_t v, int i = 0) const;
    int64_t min() const;
    int64_t max() const;
    size_t width() const; // bytes of one element
    void *data() const;   // the variable's bytes, width() * max(size, 1) of them
};
// Every row, in the order of state.def.
const std::vector<sim_var> &sim_vars();
const sim_var *sim_find_var(const std::string &name);
// The variables of a trace line and of the closing line, each in its order.
const std::vector<const sim_var *> &sim_traced();
const std::vector<const sim_var *> &sim_result_vars();

struct sim_setting {
    const sim_var *var;
    int index; // 0 for a scalar
    int64_t value;
};
// Parses NAME=VALUE or NAME[I]=VALUE against the game state: unknown names, a missing
// or out-of-range index, and values outside the variable's type are errors.
bool sim_parse_set(const std::string &arg, sim_setting *out, std::string *why);
void sim_apply(const sim_setting &s);

// ---- one match --------------------------------------------------------------------------

// What a frame hook sees: the frame just drawn (frames count from 0 at play start).
struct sim_frame {
    int64_t frame;
    int64_t t;         // timer units since play start
    double seconds;    // frame / fps, the frame's time as the key scripts count it
    bool stop = false; // a hook sets it to end the match after this frame ("stopped")
};

struct sim_options {
    int players = 1;    // 1 or 2
    uint32_t seed = 1;  // seeds ran()
    double fps = 60;    // frames of the play loop per virtual second
    double until = 120; // seconds of play after which a running match is stopped
    bool draw = true;   // false: frames do their bookkeeping but draw nothing
    bool burst = false; // the clock's burst mode
    // false: the first match of a run (clock reset, seed, background). true: a later match
    // of the same run, on the clock and state as they are (cloud and popup ticks running).
    bool next_match = false;
    std::vector<sim_key_event> keys;
    // A match paused with no key event left in `keys` is stopped there ("until"): nothing
    // could let it go on. false for callers that press keys from their hooks.
    bool end_left_paused = true;
    std::vector<sim_setting> sets;
    // Right after play start and the settings, before the first frame.
    std::function<void()> on_play_start;
    // Just before every frame is drawn.
    std::function<void()> before_frame;
    // After every drawn frame.
    std::function<void(sim_frame &)> on_frame;
};

enum sim_end { END_ESCAPE, END_DEATH, END_COINS, END_UNTIL, END_STOPPED };
const char *sim_end_name(sim_end e); // "escape", "death", "coins", "until", "stopped"

struct sim_result {
    sim_end end;
    int64_t t;          // timer units since play start at the end
    double seconds;     // the same in seconds: the last test's frame / fps, or `until`
    int64_t frames;     // frames drawn
    int64_t play_start; // vclock::now() at play start
};

// Plays one match: (reset the clock, seed ran(), compose the background,) all keys up,
// match begin, the menu's choice of a game mode and its 200 ms rest, play start, the
// settings, then frames at times k / fps after play start (applying key events at their
// exact times between callback calls) until the play loop's test fails or `until` is
// reached; then end of play. Frame k is due at floor(k * 1193181 / fps) timer units after
// play start, and a time T of a key event or of `until` at floor(T * 1193181), so a key
// pressed at a frame's time is seen by that frame. Needs sim_setup() first.
sim_result sim_run(const sim_options &o);

// The closing JSON line of hoplark-sim for a finished match (no newline).
std::string sim_result_json(const sim_result &r);
// Seconds printed with at most 6 decimals and no trailing zeros.
std::string sim_seconds(double seconds);
