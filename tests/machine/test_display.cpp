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
