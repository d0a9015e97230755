// test_refresh.cpp: the refresh rate from a mode's timings, the monitor whose rate the
// window is drawn at, and the frame limit that follows it unless --max-fps chose one.
#include "frame_limit.h"
#include "refresh.h"

#include <gtest/gtest.h>

// Checks three steps that lead from a video mode to a frame limit, with rates carried as whole
// millihertz throughout. The first two tests call functions whose result is compared for given
// arguments, so their rows stand alone and may be reordered. The last drives the frame limit's
// setters, whose state outlives each call, so its rows form one sequence. The tables label each
// row, and a mismatch prints that label while the remaining rows still run.
TEST(RefreshOfTimings, PixelClockOverTheWholeFrameInterlaceAndDoublescan)
{
    struct mode {
        const char *what;
        uint64_t clock;
        unsigned h_total, v_total;
        bool interlace, doublescan;
        int64_t millihertz;
    };
    // The rate is clock / (h_total * v_total), doubled for interlace and halved for doublescan, so
    // both flags together cancel out. The 144 Hz row pins rounding to nearest: 592000000 / (2720 *
    // 1511) is about 144.0417 Hz, hence 144042 and not 144041. A zero clock or total must give 0.
    const mode modes[] = {
        {"1920x1080 60 Hz", 148500000, 2200, 1125, false, false, 60000},
        {"1920x1080 59.94 Hz", 148351648, 2200, 1125, false, false, 59940},
        {"640x480 VGA", 25175000, 800, 525, false, false, 59940},
        {"2560x1440 144 Hz", 592000000, 2720, 1511, false, false, 144042},
        {"1920x1080 interlaced: 60 fields a second", 74250000, 2200, 1125, true, false, 60000},
        {"320x200 doublescan", 12588000, 400, 225, false, true, 69933},
        {"interlaced and doublescan", 25175000, 800, 525, true, true, 59940},
        {"Xvfb: no clock", 0, 0, 0, false, false, 0},
        {"no clock, totals given", 0, 800, 525, false, false, 0},
        {"no horizontal total", 25175000, 0, 525, false, false, 0},
        {"no vertical total", 25175000, 800, 0, true, false, 0},
    };
    for (const mode &m : modes)
        EXPECT_EQ(refresh_of_timings(m.clock, m.h_total, m.v_total, m.interlace, m.doublescan),
                  m.millihertz)
            << m.what;
}

// The CRTC holding the window's centre; else the primary one; else the first.
TEST(RefreshPick, TheMonitorShowingTheWindowsCentreElseThePrimaryElseTheFirst)
{
    // The primary is second here, so falling back to it gives a different rate from falling back
    // to the first.
    const std::vector<RefreshCrtc> two = {{{0, 0, 1920, 1080}, 60000, false},
                                          {{1920, 0, 2560, 1440}, 144000, true}};
    const std::vector<RefreshCrtc> mirrored = {{{0, 0, 1920, 1080}, 50000, false},
                                               {{0, 0, 1920, 1080}, 75000, true}};
    const std::vector<RefreshCrtc> unmarked = {{{0, 0, 1024, 768}, 75000, false},
                                               {{1024, 0, 1024, 768}, 85000, false}};
    struct look {
        const char *what;
        const std::vector<RefreshCrtc> &crtcs;
        // When false, x and y must be ignored: 960, 540 lies on the first monitor, yet the
        // primary's rate is expected.
        bool centre;
        int x, y;
        int64_t millihertz;
    };
    const std::vector<RefreshCrtc> none;
    // A monitor's right edge is exclusive: with width 1920, x = 1919 is on the first and x = 1920
    // on the second.
    const look looks[] = {
        {"on the first", two, true, 960, 540, 60000},
        {"on the second", two, true, 3000, 700, 144000},
        {"the first's last column", two, true, 1919, 1079, 60000},
        {"the second's first column", two, true, 1920, 0, 144000},
        {"below the first: the primary", two, true, 960, 1200, 144000},
        {"no window: the primary", two, false, 960, 540, 144000},
        {"mirrored: the first showing it", mirrored, true, 100, 100, 50000},
        {"off them, none primary: the first", unmarked, true, -50, 100, 75000},
        {"on the second, none primary", unmarked, true, 1500, 100, 85000},
        {"no CRTC", none, true, 0, 0, 0},
    };
    for (const look &l : looks)
        EXPECT_EQ(refresh_pick(l.crtcs, l.centre, l.x, l.y), l.millihertz) << l.what;
}

// By default the limit is the display's rate, 60 where it tells none, within the limit's
// range; --max-fps (frame_limit_set) holds whatever the display says, 0 for none at all.
TEST(FrameLimit, FollowsTheDisplayUnlessChosen)
{
    struct step {
        const char *what;
        // 0 is a real choice, no limit, so "leave it alone" has to be negative.
        int set;            // frame_limit_set(set) when >= 0; -2: frame_limit_default()
        int64_t display;    // then frame_limit_display(display) when >= 0
        int64_t millihertz; // frame_limit_millihertz() after both
    };
    // Order matters: 85000 arrives while the limit is off, and must be remembered for the later
    // return to the default.
    const step steps[] = {
        {"the display tells 144 Hz", -1, 144000, 144000},
        {"59.94 Hz", -1, 59940, 59940},
        {"no rate: 60", -1, 0, FRAME_LIMIT_UNKNOWN_RATE * 1000},
        {"too slow: the least", -1, 5000, FRAME_LIMIT_MIN * 1000},
        {"too fast: the most", -1, 2000000, FRAME_LIMIT_MAX * 1000},
        {"--max-fps 30", 30, -1, 30000},
        {"a rate read after --max-fps 30", -1, 75000, 30000},
        {"--max-fps 0: none", 0, -1, 0},
        {"a rate read after --max-fps 0", -1, 85000, 0},
        {"the default again: the rate last read", -2, -1, 85000},
        {"and it follows again", -1, 100000, 100000},
    };
    for (const step &s : steps) {
        if (s.set >= 0) frame_limit_set(s.set);
        if (s.set == -2) frame_limit_default();
        if (s.display >= 0) frame_limit_display(s.display);
        EXPECT_EQ(frame_limit_millihertz(), s.millihertz) << s.what;
    }
    // Drops any chosen limit so that it doesn't carry over into later tests in the same process.
    frame_limit_default();
}
