// pause.cpp: the play loop's pass, and the pause.
//
// P or Pause (a pad's Start holds Pause) pauses a running match and lets it go on; the
// window losing the keyboard focus pauses it too, and only those keys let it go on, never
// the focus coming back (the player's hands may not be on the keys yet). While the match is
// paused the machine's clock for it stands still (sys_pause): no callback runs, so nothing
// of the match moves, and the play loop shows the last frame with the pause's words over it
// and does no frame's bookkeeping. Escape still ends the match (play_continues).
#include "platform.h"
#include "game.h"

namespace
{

bool paused = false;
bool pause_key_held = true; // at play start: a pause key held from before must be let go
bool focused = true;
BITMAP *kept_frame = nullptr; // the last frame of play under the pause's words

bool pause_key()
{
    // Both are read, so that a tap of either is used up on this pass.
    const bool p = sys_key(KEY_P) != 0, pause = sys_key(KEY_PAUSE) != 0;
    return p || pause;
}

// The pause's words centred over the frame in buffer.
void draw_paused()
{
    FONT *big = fnt(OBJ_FONT1), *small = fnt(OBJ_FONT2);
    const char *title = "PAUSED", *hint = "P or Start to play on";
    textprintf_ex(buffer, big, (GAME_W - text_length(big, title)) / 2, 200, -1, -1, "%s", title);
    textprintf_ex(buffer, small, (GAME_W - text_length(small, hint)) / 2, 250, -1, -1, "%s", hint);
}

void pause_on()
{
    paused = true;
    sys_pause(true);
    if (!kept_frame) kept_frame = create_bitmap(GAME_W, GAME_H);
    if (kept_frame) blit(buffer, kept_frame, 0, 0, 0, 0, GAME_W, GAME_H);
    draw_paused();
}

void pause_off()
{
    if (kept_frame) blit(kept_frame, buffer, 0, 0, 0, 0, GAME_W, GAME_H);
    paused = false;
    sys_pause(false);
}

} // namespace

// Play start, main thread: the match begins running, whatever the last one ended in.
void pause_reset()
{
    paused = false;
    pause_key_held = true;
    focused = sys_focused();
}

// End of play, main thread, before the timers go: a match that ended paused goes on, so
// that the timers that outlive it (the clouds, the popups) and the tune run again.
void pause_end()
{
    if (paused) pause_off();
}

bool play_pass()
{
    const bool key = pause_key(), pressed = key && !pause_key_held;
    pause_key_held = key;
    const bool was_focused = focused;
    focused = sys_focused();
    if (paused) {
        if (!pressed) {
            sys_present(); // the picture stands still
            return false;
        }
        pause_off();
    } else if (pressed || (was_focused && !focused)) {
        pause_on();
        sys_present();
        return false;
    }
    play_frame();
    return true;
}

bool play_paused()
{
    return paused;
}
