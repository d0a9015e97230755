// posix_win.cpp: posix_win.h's calls on Windows.
#include "posix_win.h"

#include <windows.h>

#include <cerrno>
#include <cstring>

ssize_t readlink(const char *path, char *buf, size_t size)
{
    if (strcmp(path, "/proc/self/exe") != 0 || size == 0) {
        errno = EINVAL;
        return -1;
    }
    const DWORD n = GetModuleFileNameA(nullptr, buf, DWORD(size));
    if (n == 0 || n >= size) {
        errno = ENAMETOOLONG;
        return -1;
    }
    for (DWORD i = 0; i < n; i++)
        if (buf[i] == '\\') buf[i] = '/';
    return ssize_t(n); // not terminated, as readlink's result is not
}
