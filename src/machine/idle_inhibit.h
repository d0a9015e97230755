// idle_inhibit.h: the desktop's screen blanking held off while a match is played.
//
// Gamepads are not X input devices, so a match played on pads never tells the desktop that
// someone is there. From play start to the match's end the game asks the desktop to hold
// its idle off: org.freedesktop.ScreenSaver.Inhibit on the session bus (GNOME, KDE, Xfce),
// or, with no bus or no such service there, the X server's own screen saver suspended
// (MIT-SCREEN-SAVER). With neither the game plays as always and says nothing.
//
// The bus and the X server are spoken to by a thread of this file's own, so that a slow or
// silent bus never holds up a frame.
#pragma once

// Main thread, right after play_start(): the desktop's idle is held off from now on.
void idle_inhibit_begin();

// Main thread, after play_end(): the desktop's idle goes on again. Harmless when nothing
// is held; it does not wait for the desktop's answer.
void idle_inhibit_end();

// Any thread about to end the process (exit, a stop signal, a lost display): lets go of
// what is held and waits up to ms milliseconds for the desktop to have been told. Nothing
// is held again afterwards. Registered with atexit as soon as anything is held.
void idle_inhibit_release_before_exit(int ms);
