// reference.h: the plain loops of the enemy code, kept as the yardstick for the tests and
// the benchmarks. Each function does what the game's function of the same name without
// the ref_ prefix does, the straightforward way: every pass and walk tick visits every
// activated enemy, every frame draws every live one, the whole background and every popup
// whole. They act on the same globals.
#pragma once

#include "game.h"

void ref_kolizje_tavek();
void ref_kolizje_fenlo();
void ref_go_zepka(); // runs ref_kolizje_tavek and ref_kolizje_fenlo at its end
// The enemy step of a frame: every live enemy in index order.
void ref_draw_enemies();
// One whole frame of play, as play_frame but with the plain background, popups and enemies.
void ref_play_frame();
// The player ticks, as the game's but installing the reference jump ticks and running the
// reference passes.
void ref_tavek_go();
void ref_tav_jump();
void ref_fen_jump();
