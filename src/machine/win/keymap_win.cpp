// keymap_win.cpp: the keyboard's places and the window's focus on Windows. Allegro reads
// Windows' keyboard through DirectInput, whose key codes name the keys' places, not their
// letters: player 2's keys sit in the places of W, A and D on every layout already, and
// nothing needs overriding.
#include "keyboard.h"

#include <allegro.h>
#include <winalleg.h>

bool keymap_set_places()
{
    return false;
}

// Windows tells of a change of layout in the keys' letters only; their places stay.
bool keymap_changed()
{
    return false;
}

bool window_focus_now()
{
    HWND w = win_get_window();
    return w && GetForegroundWindow() == w;
}
