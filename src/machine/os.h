// os.h: what start-up and sound do differently on each operating system: the ways a
// fatal error is told, the process's stop requests, and the sound library's settings.
// x11/os_x11.cpp holds Linux's ways (X11 and ALSA), win/os_win.cpp Windows'.
#pragma once

#include <string>

// Main thread, before Allegro is installed: what the process needs set first (its
// threads all inherit it).
void os_before_allegro();

// Main thread, right after Allegro installed itself: the process's stop requests get the
// game's own handling from here on.
void os_after_allegro();

// Main thread, when install_allegro failed: why no window could be opened, for the player.
std::string os_no_window_reason();

// Main thread, before install_sound: the sound library's own settings added to Allegro's
// in-memory configuration text (the [sound] section), its own error reports silenced.
void os_sound_settings(std::string &config);
