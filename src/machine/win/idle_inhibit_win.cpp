// idle_inhibit_win.cpp: the screen kept on while a match is played, on Windows.
//
// Pads are not what Windows counts as input, so a match played on pads never tells it that
// someone is there. From play start to the match's end the main thread asks Windows to
// keep the display on (SetThreadExecutionState with ES_DISPLAY_REQUIRED, which holds while
// the asking thread lives); the request goes with the thread, and so with the process.
#include "idle_inhibit.h"

#include <allegro.h>
#include <winalleg.h>

#include <atomic>

namespace
{

std::atomic<bool> held{false};

} // namespace

void idle_inhibit_begin()
{
    if (SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED) != 0)
        held.store(true, std::memory_order_relaxed);
}

void idle_inhibit_end()
{
    if (held.exchange(false, std::memory_order_relaxed)) SetThreadExecutionState(ES_CONTINUOUS);
}

// The request is the main thread's and ends with the process, whichever thread ends it:
// there is nothing to wait for.
void idle_inhibit_release_before_exit(int)
{
    idle_inhibit_end();
}
