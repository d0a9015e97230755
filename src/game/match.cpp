// match.cpp: the steps of one match around the menu and the play loop, and their order
// (match_run). The game's main loop, the simulator and the benchmark all run a match
// through match_run, on the main thread.
#include "platform.h"
#include "game.h"

// Top of every match: popup bitmaps, match reset, cloud and pool layouts, "go".
// Returns false when the popup bitmaps cannot be created.
bool match_begin()
{
    if (!popups_create()) return false;
    match_reset();
    chmur_layout();
    zep_layout();
    sys_play_sample(OBJ_GO);
    return true;
}

// Play start, right after the menu loop ended with a game mode chosen.
void play_start()
{
    timers_play_start();
    pause_reset();
    sys_play_midi(OBJ_TUNE, true);
    skocz_y = ENTRY_PHASE_1;
    gora = 1;
    skocz_y_fen = ENTRY_PHASE_2;
    gora_fen = 1;
    zep_dodaj();
}

// The play loop's test, made before every frame.
bool play_continues()
{
    return !sys_key(KEY_ESC) && tav_zyje != 0 && fen_zyje != 0;
}

// End of play: a paused match goes on, the game tune stops, the closing tune starts, the six timers
// go.
void play_end()
{
    pause_end();
    sys_stop_midi();
    sys_play_midi(OBJ_END, false);
    timers_play_end();
}

match_outcome match_run(const match_parts &parts)
{
    if (!match_begin()) return MATCH_NO_MEMORY;
    if (!parts.menu()) return MATCH_EXIT;
    play_start();
    parts.play();
    play_end();
    if (parts.game_over && !parts.game_over()) return MATCH_EXIT;
    return MATCH_PLAYED;
}
