// test_display.cpp: the display's whole-number scale for a given room.
#include "display.h"

#include <gtest/gtest.h>

#include <vector>

TEST(DisplayFit, LargestWholeScaleThatFitsNeverBelowOneNorAboveTheMost)
{
    struct room {
        int w, h, scale;
    };
    const room rooms[] = {
        {2560, 1440 - DISPLAY_DESKTOP_MARGIN, 2}, // the height decides
        {2560, 1600 - DISPLAY_DESKTOP_MARGIN, 3},
        {1920, 1080 - DISPLAY_DESKTOP_MARGIN, 2},
        {1920, 1080, 2},
        {3840, 2160 - DISPLAY_DESKTOP_MARGIN, 4},
        {1280, 960, 2}, // exactly
        {1279, 960, 1}, // the width decides
        {1280, 959, 1},
        {1024, 768 - DISPLAY_DESKTOP_MARGIN, 1},
        {640, 480, 1},
        {639, 479, 1}, // smaller than the picture: still 1
        {0, -100, 1},
        {100000, 100000, DISPLAY_MAX_SCALE},
    };
    for (const room &r : rooms) EXPECT_EQ(display_fit(r.w, r.h), r.scale) << r.w << " x " << r.h;
}

// Full screen through the window manager: the monitor under the window's centre (the
// nearest one when the centre is on none), sized to it, the picture centred at the
// largest scale that fits it alone, not the whole desktop.
TEST(DisplayFullPlace, TheMonitorUnderTheWindowsCentreAtItsOwnScale)
{
    struct layout {
        const char *what;
        std::vector<DisplayRect> monitors;
        int x, y; // the window's centre
        int monitor;
        DisplayRect window;
        int scale, left, top;
    };
    const std::vector<DisplayRect> side = {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}};
    const std::vector<DisplayRect> stacked = {{0, 0, 2560, 1440}, {0, 1440, 1920, 1080}};
    const std::vector<DisplayRect> sizes = {{0, 0, 1366, 768}, {1366, 0, 3840, 2160}};
    const layout cases[] = {
        {"side by side, right", side, 2560, 540, 1, {1920, 0, 1920, 1080}, 2, 320, 60},
        {"side by side, left", side, 640, 540, 0, {0, 0, 1920, 1080}, 2, 320, 60},
        {"side by side, on the seam", side, 1920, 540, 1, {1920, 0, 1920, 1080}, 2, 320, 60},
        {"side by side, off the right edge", side, 4000, 540, 1, {1920, 0, 1920, 1080}, 2, 320, 60},
        {"stacked, top", stacked, 1000, 700, 0, {0, 0, 2560, 1440}, 3, 320, 0},
        {"stacked, bottom", stacked, 1000, 2000, 1, {0, 1440, 1920, 1080}, 2, 320, 60},
        {"stacked, beside the narrower bottom one",
         stacked,
         2400,
         2000,
         1,
         {0, 1440, 1920, 1080},
         2,
         320,
         60},
        {"different sizes, small", sizes, 600, 400, 0, {0, 0, 1366, 768}, 1, 363, 144},
        {"different sizes, large", sizes, 3000, 1000, 1, {1366, 0, 3840, 2160}, 4, 640, 120},
        {"smaller than the picture",
         {{0, 0, 1920, 1080}, {1920, 0, 600, 400}},
         2100,
         200,
         1,
         {1920, 0, 640, 480},
         1,
         0,
         0},
        {"mirrored: the first",
         {{0, 0, 1280, 1024}, {0, 0, 1280, 1024}},
         10,
         10,
         0,
         {0, 0, 1280, 1024},
         2,
         0,
         32},
    };
    for (const layout &c : cases) {
        const DisplayFullPlace p =
            display_full_place(c.monitors.data(), int(c.monitors.size()), c.x, c.y);
        EXPECT_EQ(p.monitor, c.monitor) << c.what;
        EXPECT_EQ(p.window.x, c.window.x) << c.what;
        EXPECT_EQ(p.window.y, c.window.y) << c.what;
        EXPECT_EQ(p.window.w, c.window.w) << c.what;
        EXPECT_EQ(p.window.h, c.window.h) << c.what;
        EXPECT_EQ(p.scale, c.scale) << c.what;
        EXPECT_EQ(p.left, c.left) << c.what;
        EXPECT_EQ(p.top, c.top) << c.what;
    }
}

// The room a window may take on a monitor: the work area's part on it where the window
// manager names one, else the monitor less the desktop margin at the top; and the scale
// whose picture and frame fit there.
TEST(DisplayArea, TheWorkAreasPartOnTheMonitorElseTheMonitorLessTheMargin)
{
    struct room {
        const char *what;
        DisplayRect monitor;
        bool have_work;
        DisplayRect work;
        DisplayRect area;
        int scale;
    };
    const DisplayRect right{1920, 0, 1280, 1024};
    const room rooms[] = {
        {"no work area", {0, 0, 1920, 1080}, false, {}, {0, 60, 1920, 1020}, 2},
        {"no work area, small", right, false, {}, {1920, 60, 1280, 964}, 1},
        // A panel of 30 along the top of a two-monitor desktop: the work area spans both.
        {"work area across both, left",
         {0, 0, 1920, 1080},
         true,
         {0, 30, 3200, 1050},
         {0, 30, 1920, 1050},
         2},
        {"work area across both, right",
         right,
         true,
         {0, 30, 3200, 1050},
         {1920, 30, 1280, 994},
         1},
        {"exactly the picture and frame",
         {0, 0, 1290, 1000},
         true,
         {0, 0, 1290, 1000},
         {0, 0, 1290, 1000},
         2},
        {"one pixel short", {0, 0, 1289, 1000}, true, {0, 0, 1289, 1000}, {0, 0, 1289, 1000}, 1},
        {"work area off this monitor", right, true, {0, 0, 1920, 1080}, {1920, 60, 1280, 964}, 1},
        {"4K, panel at the bottom",
         {0, 0, 3840, 2160},
         true,
         {0, 0, 3840, 2112},
         {0, 0, 3840, 2112},
         4},
    };
    for (const room &r : rooms) {
        const DisplayRect a = display_area(r.monitor, r.have_work ? &r.work : nullptr);
        EXPECT_EQ(a.x, r.area.x) << r.what;
        EXPECT_EQ(a.y, r.area.y) << r.what;
        EXPECT_EQ(a.w, r.area.w) << r.what;
        EXPECT_EQ(a.h, r.area.h) << r.what;
        EXPECT_EQ(display_area_scale(a), r.scale) << r.what;
    }
}

// The window opens before it is known where the window manager puts it: at a scale that
// fits every monitor's area, so it is never larger than the one it lands on, whichever
// is primary or listed first.
TEST(DisplayStartScale, FitsTheSmallestMonitorWhereverTheWindowLands)
{
    struct layout {
        const char *what;
        std::vector<DisplayRect> areas;
        int scale;
    };
    const layout layouts[] = {
        {"none known", {}, 1},
        {"one 1080p", {{0, 60, 1920, 1020}}, 2},
        {"large first, small second", {{0, 60, 1920, 1020}, {1920, 60, 1280, 964}}, 1},
        {"small first, large second", {{0, 60, 1280, 964}, {1280, 60, 1920, 1020}}, 1},
        {"two 4K", {{0, 0, 3840, 2112}, {3840, 0, 3840, 2112}}, 4},
        {"4K and 1440p", {{0, 0, 3840, 2112}, {3840, 0, 2560, 1400}}, 2},
    };
    for (const layout &l : layouts)
        EXPECT_EQ(display_start_scale(l.areas.data(), int(l.areas.size())), l.scale) << l.what;
}
