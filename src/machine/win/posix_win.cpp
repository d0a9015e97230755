// posix_win.cpp: posix_win.h's calls on Windows, and POSIX's plain byte output.
#include "posix_win.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>

namespace
{

// The program's output is bytes, as on Linux: no CR before each LF, on stdout and stderr
// and in every file it opens. Run once by the C++ runtime on the starting thread, before
// main.
struct binary_stdio {
    binary_stdio()
    {
        _fmode = _O_BINARY;
        _setmode(_fileno(stdout), _O_BINARY);
        _setmode(_fileno(stderr), _O_BINARY);
    }
} binary;

} // namespace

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
