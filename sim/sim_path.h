// sim_path.h: where hoplark-sim runs from, so that it finds its archive beside itself. One
// file for each way of running it: sim_path.cpp for a native program (Linux; Windows through
// posix_win.h), sim_path_node.cpp for hoplark-sim.js under node.
#pragma once

#include <sys/types.h>

// The running program's path into out (not terminated), at most size bytes; its length,
// or -1 where it is not known.
ssize_t sim_program_path(char *out, size_t size);
