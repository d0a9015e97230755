// clock.h: the game's timers on Allegro's timer thread, and the pause that stands them
// still. sys_install_int and sys_remove_int (platform_allegro.cpp) come here.
#pragma once

#include "platform.h"

// Any thread, as sys_install_int and sys_remove_int: Allegro's install_int_ex and
// remove_int, with each timer's next call kept so that a pause can stop it where it is.
void clock_install(timer_proc proc, long period);
void clock_remove(timer_proc proc);

// Main thread. clock_pause takes every installed timer out of Allegro's table, keeping
// what was left of its period; clock_resume puts each back to be called when that is over,
// and at its own period from then on. Neither waits for more than a call in progress.
void clock_pause();
void clock_resume();
