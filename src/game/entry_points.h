// entry_points.h: the entry points of the game's subsystems, file by file: the timer
// callbacks, the match's steps, the menus and the frame. The callbacks' own comments say
// who calls them, how often and on which thread.
#pragma once

#include "state.h"

#include <functional>

// ---- timers.cpp ---------------------------------------------------------------------------

void czas_dodaj();           // time tick
void timers_control_start(); // installs the control tick, as the menu starts a match
void timers_play_start();    // installs the seven play-start timers in their order
void timers_play_end();      // removes the six end-of-play timers, control tick first

// ---- players.cpp --------------------------------------------------------------------------

void tavek_go(); // player control tick
void tav_jump(); // player 1 jump tick
void fen_jump(); // player 2 jump tick
s32 jump_period(s32 phase);

// ---- enemies.cpp --------------------------------------------------------------------------

void zep_layout();   // pool layout, a step of the match reset
void zep_dodaj();    // activation tick
void go_zepka();     // walk tick
void spawn_retime(); // frame step 13
// The index of live enemies by place, kept by the walk tick: crowd_index.h.

// ---- collisions.cpp -----------------------------------------------------------------------

void kolizje_tavek();
void kolizje_fenlo();

// ---- crowd.cpp ----------------------------------------------------------------------------

void draw_enemies(); // frame step 15: every live enemy into buffer

// ---- scene.cpp ----------------------------------------------------------------------------

void chmur_layout(); // cloud layout, a step of the match reset
void chmur1_go();
void chmur2_go();
void chmur3_go();
void pokaztekst_tim(); // popup fade tick
void play_frame();     // one frame of play, steps 1-23
void compose_background();

// ---- pause.cpp ----------------------------------------------------------------------------

// One pass of the play loop, main thread: a frame of play (true), or, while the match is
// paused, the paused picture shown again (false). P, Pause or the focus lost pause it.
bool play_pass();
bool play_paused(); // whether the match is paused now
void pause_reset(); // play start: the match runs
void pause_end();   // end of play: a paused match goes on first

// ---- menus.cpp ----------------------------------------------------------------------------

// The rest after each key the menus act on (held keys repeat after it), and after Enter
// leaves the game-over screen, in milliseconds.
constexpr int MENU_REST_MS = 200;
enum menu_result { MENU_GOING, MENU_PLAY, MENU_EXIT };
menu_result menu_pass();     // one pass of the menu loop; Exit or a close request end it
bool menu_enter(s32 item);   // the Enter action of an item; false for Exit
void game_over_pass();       // one pass of the game-over screen
void game_over_leave_show(); // after Enter there: the main menu a new match opens on, shown

// ---- match.cpp: the steps of a match, shared by the game, the simulator and the benchmark --

bool match_begin();    // popups, reset, layouts, "go"; false: out of memory
void play_start();     // timers, tune, entry phases, first enemy
bool play_continues(); // the play loop's test
void play_end();       // tunes and timer removal

// The parts of a match that differ between the game, the simulator and the benchmark;
// match_run runs the steps around them, in their order. All on the main thread.
struct match_parts {
    // After match_begin: the menu, until a game mode is chosen (menu_enter starts the
    // control tick). false: leave the game instead; no play starts.
    std::function<bool()> menu;
    // Between play_start and play_end: the play loop.
    std::function<void()> play;
    // After play_end: the game-over screen; false: leave the game. May be empty.
    std::function<bool()> game_over;
};
enum match_outcome { MATCH_PLAYED, MATCH_EXIT, MATCH_NO_MEMORY };
// One match: match_begin, parts.menu, play_start, parts.play, play_end, parts.game_over.
// MATCH_NO_MEMORY when match_begin fails (nothing else runs), MATCH_EXIT when the menu or
// the game-over screen leaves the game.
match_outcome match_run(const match_parts &parts);
