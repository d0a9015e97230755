// test_display.cpp: the display's whole-number scale for a given room.
#include "display.h"

#include <gtest/gtest.h>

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
