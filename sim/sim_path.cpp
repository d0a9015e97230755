// sim_path.cpp: the native simulator's own path, as the kernel gives it.
#include "sim_path.h"

#include <unistd.h>

ssize_t sim_program_path(char *out, size_t size)
{
    return readlink("/proc/self/exe", out, size);
}
