// refresh_win.cpp: the window's monitor's refresh rate, as Windows reports the current
// mode of the display device showing it.
#include "refresh.h"

#include <allegro.h>
#include <winalleg.h>

int64_t refresh_of_window()
{
    const HWND window = win_get_window();
    if (!window) return 0;
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info)) return 0;
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &mode)) return 0;
    // 0 and 1 stand for the hardware's default rate, which Windows does not tell.
    if (mode.dmDisplayFrequency <= 1) return 0;
    return int64_t(mode.dmDisplayFrequency) * 1000;
}
