// posix_win.h: the POSIX calls that the shared command-line programs make and MinGW lacks,
// given to their Windows build with -include (cmake/windows.cmake).
#pragma once

#include <sys/types.h>

#include <cstddef>

// readlink("/proc/self/exe", ...), which the simulator asks to find its archive beside
// itself: the executable's own path, with '/' between folders (Allegro takes either
// separator). Any other path: -1, as for a file that is not a link.
ssize_t readlink(const char *path, char *buf, size_t size);
