// game.h: the one header the game's sources include. It holds nothing itself; the parts:
//
//   relaxed.h       relaxed<T>, the wrapper every shared variable is declared with
//   state.h         the rules' numbers (rules.h), the archive's objects, every variable of
//                   the game state (state.def), the bitmaps, and state.cpp's helpers
//   entry_points.h  the entry points of the subsystems: timer callbacks, match steps, menus
//   players.h       the players[] table, one row per character
#pragma once

#include "entry_points.h"
#include "players.h"
#include "relaxed.h"
#include "state.h"
