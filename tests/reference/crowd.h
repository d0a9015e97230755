// crowd.h: an enemy pool as a match leaves it, for the benchmarks and the differential test.
#pragma once

#include "game.h"

#include <cstdint>

// Lays the pool out from seed and brings it to the moment the n-th enemy is activated in a
// match played at the real spawn schedule: each earlier enemy has fallen or walked for the
// time since its own activation, and one in ten of those on the ground has been stomped.
// Leaves the rest of the state as the match reset sets it.
void ref_crowd(s32 n, uint32_t seed);
