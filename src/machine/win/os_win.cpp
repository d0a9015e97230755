// os_win.cpp: start-up's and sound's ways on Windows: fatal errors in a message box as
// well as on stderr, a console for --help and --version, and DirectSound's defaults.
#include "os.h"

#include "startup.h"

#include <allegro.h>
#include <winalleg.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

// Whether h is a file or a pipe that something reads: a redirection by whoever started
// the game, or a console it was given.
bool goes_somewhere(HANDLE h)
{
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return false;
    const DWORD type = GetFileType(h);
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE || type == FILE_TYPE_CHAR;
}

// The game is a windowed program, so Windows gives it no console of its own: started from
// a command prompt with nothing redirected, --help and --version would print nowhere. The
// prompt's console is taken instead, before main runs (a static object's constructor,
// called once by the C++ runtime on the starting thread). Redirected output is left as
// it is.
struct parent_console {
    parent_console()
    {
        if (goes_somewhere(GetStdHandle(STD_OUTPUT_HANDLE)) ||
            goes_somewhere(GetStdHandle(STD_ERROR_HANDLE)) || !AttachConsole(ATTACH_PARENT_PROCESS))
            return;
        if (!freopen("CONOUT$", "w", stdout)) return;
        if (!freopen("CONOUT$", "w", stderr)) return;
    }
} console;

std::wstring wide(const std::string &s)
{
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, nullptr, 0);
    std::wstring w(size_t(n > 0 ? n : 1), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, w.data(), n);
    return w;
}

} // namespace

void game_fail(const std::string &what)
{
    fprintf(stderr, "hoplark: %s\n", what.c_str());
    fflush(stderr);
    // A player who started the game from its shortcut sees no stderr: the message is shown
    // in a box too, unless stderr is a file or a pipe someone reads (a script, a test).
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    const DWORD type = goes_somewhere(err) ? GetFileType(err) : FILE_TYPE_UNKNOWN;
    if (type != FILE_TYPE_DISK && type != FILE_TYPE_PIPE)
        MessageBoxW(nullptr, wide("Hoplark cannot go on:\n\n" + what).c_str(), L"Hoplark",
                    MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    exit(1);
}

// Nothing to set first: Windows has no stop signals to hold back and no input method to
// configure.
void os_before_allegro() {}

// Windows ends a windowed program with WM_CLOSE (the close button, Alt+F4, the taskbar's
// Close), which Allegro hands to the close-button callback (desktop_win.cpp); there are no
// stop signals to handle.
void os_after_allegro() {}

std::string os_no_window_reason()
{
    return *allegro_error ? std::string(allegro_error)
                          : std::string("DirectX could not be started");
}

// DirectSound's defaults serve: it mixes with little delay itself.
void os_sound_settings(std::string &) {}

// Windows has no display connection to lose: the window lives as long as the process.
void display_loss_ends_game() {}
