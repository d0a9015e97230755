// timers.cpp: the timer schedule of a match: the control tick's start, play start and end
// of play, and the time tick. Every tick the game installs at these moments is installed
// and removed here; the ticks re-time themselves and each other where their rules say so
// (the control tick the jump ticks, the frame the activation tick), and the control and
// jump ticks remove themselves (players.cpp).
#include "platform.h"
#include "game.h"

// Time tick. Called by the timer thread every 2 seconds from play start to end of play.
void czas_dodaj()
{
    ++czas;
}

// The choice of a game mode in the menu, main thread: the control tick starts, before the
// play start's timers.
void timers_control_start()
{
    sys_install_int(tavek_go, CONTROL_PERIOD);
}

// Play start, main thread: the seven play-start timers in their order. From the second
// match on the cloud and popup ticks are still installed with these very periods, so
// installing them again changes nothing.
void timers_play_start()
{
    sys_install_int(go_zepka, WALK_PERIOD);
    sys_install_int(zep_dodaj, SPAWN_START_PERIOD);
    sys_install_int(czas_dodaj, TIME_PERIOD);
    sys_install_int(chmur1_go, BPS_TO_TIMER(CLOUD_RATE * 1));
    sys_install_int(chmur2_go, BPS_TO_TIMER(CLOUD_RATE * 2));
    sys_install_int(chmur3_go, BPS_TO_TIMER(CLOUD_RATE * 3));
    sys_install_int(pokaztekst_tim, BPS_TO_TIMER(100));
}

// End of play, main thread. The control tick goes first: it re-installs the jump ticks on
// every call, and once it is removed nothing can bring them back.
void timers_play_end()
{
    sys_remove_int(tavek_go);
    sys_remove_int(tav_jump);
    sys_remove_int(fen_jump);
    sys_remove_int(go_zepka);
    sys_remove_int(zep_dodaj);
    sys_remove_int(czas_dodaj);
}
