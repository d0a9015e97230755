// web_main.cpp: the page's game: start-up, and the game's own parts of a match (the menu
// loop, the play loop, the game-over screen) around the steps that match_run takes, as the
// desktop's main.cpp has them. The loops run as written; each pass suspends main at its
// present until the next animation frame (Asyncify). Exit shows the page's start screen, and
// a key or a click there starts a new game, as at load.
#include "platform.h"
#include "archive.h"
#include "game.h"
#include "web.h"

#include "vclock.h"

#include <emscripten.h>

#include <cerrno>
#include <cstdlib>
#include <string>

extern "C" {
// hoplark_web.js
void hl_page_fail(const char *why);
void hl_page_screen(int screen);
void hl_wake_hold(int on);
void hl_probe_start();
double hl_page_seed();
}

namespace
{

web_screen shown = WEB_MENU;
int games = 0;

void show(web_screen s)
{
    shown = s;
    hl_page_screen(s);
}

[[noreturn]] void fail(const std::string &why)
{
    hl_page_fail(why.c_str());
    emscripten_force_exit(1);
    std::abort();
}

// The random seed: the page's ?seed=N for a game drawn the same every time, else the time.
uint32_t seed()
{
    return uint32_t(hl_page_seed());
}

// The game state as the page loaded it: every variable at its load value, no timer, the
// clock at 0, a new background.
void load_state()
{
#define STATE(type, name, load, reset, trace, result) name = type(load);
#define STATE_POOL(type, name)                                                                     \
    for (auto &v : name) v = 0;
#define STATE_ARRAY(type, name, size)                                                              \
    for (auto &v : name) v = 0;
#include "state.def"
    vclock::clock_reset();
    clock_start();
    ran_seed(seed());
    compose_background();
}

void start()
{
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) fail("Allegro could not be started");
    set_color_depth(16);
    std::string why;
    data = archive_load_path("/hoplark.dat", &why);
    if (!data) fail("the game's data is damaged (" + why + ")");
    buffer = create_bitmap(GAME_W, GAME_H);
    tlo = create_bitmap(GAME_W, GAME_H);
    if (!buffer || !tlo) fail("out of memory for the screen buffers");
    display_start();
    keyboard_start();
    sound_start();
    hl_probe_start();
    load_state();
}

// The menu's passes until a game mode is chosen (then the pads play) or Exit.
bool menus()
{
    show(WEB_MENU);
    menu_result r;
    while ((r = menu_pass()) == MENU_GOING) {
    }
    if (r == MENU_EXIT) return false;
    pad_menus(false);
    return true;
}

// Frames until the play loop's test fails; the screen is kept awake meanwhile (but in a
// pause, which pauses the tune too).
void play()
{
    show(WEB_PLAY);
    hl_wake_hold(1);
    bool running = true;
    while (play_continues()) {
        play_pass();
        if (play_paused() == running) {
            running = !running;
            hl_wake_hold(running);
            sound_tune_pause(!running);
            show(running ? WEB_PLAY : WEB_PAUSED);
        }
    }
}

// The game-over screen until Enter, then the main menu the next match opens on shown at
// once, and the menu's rest.
bool game_over()
{
    hl_wake_hold(0);
    show(WEB_GAME_OVER);
    pad_menus(true);
    while (!sys_key(KEY_ENTER)) game_over_pass();
    game_over_leave_show();
    sys_rest(MENU_REST_MS);
    return true;
}

// After Exit: the page's start screen until a key, a click or a pad's button, in a window
// and with the sound as at load.
void start_screen()
{
    hl_wake_hold(0);
    sys_stop_midi();
    if (full_sc) sys_set_fullscreen(false);
    if (!dzwiek) sys_set_sound(true);
    show(WEB_START);
    keyboard_take_any();
    while (!keyboard_take_any() && !pad_take_press(KEY_ENTER)) clock_next_frame();
    keyboard_release_all();
}

} // namespace

web_screen web_screen_now()
{
    return shown;
}

int web_games()
{
    return games;
}

int main()
{
    start();
    const match_parts parts = {menus, play, game_over};
    for (;;) {
        games++;
        match_outcome r;
        while ((r = match_run(parts)) == MATCH_PLAYED) {
        }
        if (r == MATCH_NO_MEMORY) fail("out of memory for the score popups");
        start_screen();
        load_state();
    }
}
