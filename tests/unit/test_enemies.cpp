// The enemy pool: its layout, activation at the spawn schedule, and the walk tick.
#include "fixtures.h"
#include "vmachine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// A fresh match state in which no collision pass does anything: player 1 is dead and the
// match is for one player.
void fresh_without_passes()
{
    vclock::reset();
    match_reset();
    ktory = 0;
    tav_zyje = 0;
}

TEST(EnemyLayout, ProportionsRangesAndTheFirstEnemy)
{
    match_reset();
    ran_seed(12345);
    zep_layout();

    EXPECT_EQ(zep_x[1], 50);
    EXPECT_EQ(zep_y[1], 385);
    EXPECT_EQ(zep_lewo[1], 0);
    EXPECT_EQ(zep_zyje[1], 1);

    long sky = 0, from_left = 0, from_right = 0, walk_left = 0, bad = 0, alive = 0;
    for (s32 i = 2; i <= zep_ile; i++) {
        s32 x = zep_x[i], y = zep_y[i];
        if (y != 385) {
            sky++;
            bad += !(y >= -100 && y <= -32 && x >= 0 && x <= 608);
        } else if (x < 0) {
            from_left++;
            bad += !(x >= -1032 && x <= -32);
        } else {
            from_right++;
            bad += !(x >= 640 && x <= 1640);
        }
        walk_left += zep_lewo[i];
        alive += zep_zyje[i];
    }
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(alive, 0); // waiting until activated
    // five standard deviations of the binomial counts
    const double n = zep_ile - 1;
    auto near = [n](long count, double p) {
        return std::fabs(count - n * p) <= 5 * std::sqrt(n * p * (1 - p));
    };
    EXPECT_PRED2(near, sky, 0.75);
    EXPECT_PRED2(near, from_left, 0.125);
    EXPECT_PRED2(near, from_right, 0.125);
    EXPECT_PRED2(near, walk_left, 0.5);
}

TEST(EnemyLayout, DrawsComeInTheirOrder)
{
    // The whole entry of every enemy first (kind, then y before x), then every direction.
    ran_seed(777);
    zep_layout();
    ran_seed(777);
    long mismatches = 0;
    for (s32 i = 1; i <= zep_ile; i++) {
        s32 y, x;
        if (ran(0, 3) != 0) {
            y = ran(-100, -32);
            x = ran(0, 608);
        } else {
            y = 385;
            x = ran(0, 1) != 0 ? ran(-1032, -32) : ran(640, 1640);
        }
        if (i > 1) mismatches += zep_x[i] != x || zep_y[i] != y;
    }
    for (s32 i = 1; i <= zep_ile; i++) {
        flag left = ran(0, 1) != 0 ? 1 : 0;
        if (i > 1) mismatches += zep_lewo[i] != left;
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(EnemyActivation, RatesFollowTheTimeCounter)
{
    fresh_without_passes();
    // play start: the activation and time ticks, then the first enemy at once
    sys_install_int(zep_dodaj, SECS_TO_TIMER(1));
    sys_install_int(czas_dodaj, SECS_TO_TIMER(2));
    zep_dodaj();
    EXPECT_EQ(ktory, 1);

    struct {
        int seconds;
        s32 activated;
        long period;
    } rows[] = {{8, 9, 1193181},  {18, 19, 596590},  {28, 39, 397727},
                {38, 69, 298295}, {48, 109, 238636}, {58, 159, 198863}};
    // frames of the play loop at 60 per second, each re-timing the activation tick
    int64_t frame = 0;
    for (auto r : rows) {
        SCOPED_TRACE(testing::Message() << r.seconds << " s");
        for (; frame <= r.seconds * 60; frame++) {
            vclock::advance_to(frame * vclock::HZ / 60);
            spawn_retime();
        }
        EXPECT_NEAR(ktory, r.activated, 1);
        // the period just set by the frame drawn at this time
        EXPECT_EQ(vclock::period(zep_dodaj), r.period);
    }
}

TEST(EnemyActivation, NeverPastThePool)
{
    fresh_without_passes();
    ktory = zep_ile - 1;
    zep_zyje[zep_ile] = 0;
    zep_dodaj();
    EXPECT_EQ(ktory, zep_ile);
    EXPECT_EQ(zep_zyje[zep_ile], 1);
    zep_dodaj(); // the whole pool is in play: nothing more happens
    zep_dodaj();
    EXPECT_EQ(ktory, zep_ile);
}

struct walk_case {
    s32 x, y;
    flag left, alive;
    int ticks;
    s32 x_after, y_after;
    flag left_after;
};

const walk_case walk_cases[] = {
    {607, 385, 0, 1, 1, 608, 385, 0}, // 608 is still on the way
    {608, 385, 0, 1, 1, 609, 385, 1}, // stands at 609 for one tick, turned
    {608, 385, 0, 1, 2, 608, 385, 1},
    {1, 385, 1, 1, 1, 0, 385, 1},
    {0, 385, 1, 1, 1, -1, 385, 0},
    {0, 385, 1, 1, 2, 0, 385, 0},
    {-32, 385, 0, 1, 1, -31, 385, 0}, // visible after its first tick
    {640, 385, 1, 1, 1, 639, 385, 1},
    {-500, 385, 1, 1, 1, -501, 385, 0}, // entering from the left: turned at once
    {-500, 385, 1, 1, 3, -499, 385, 0},
    {900, 385, 0, 1, 1, 901, 385, 1},
    {608, 380, 0, 1, 5, 608, 385, 0}, // falling: never turned, lands at 385
    {608, 380, 0, 1, 6, 609, 385, 1},
    {0, -100, 1, 1, 485, 0, 385, 1},
    {0, -100, 1, 1, 486, -1, 385, 0},
    {700, 380, 0, 1, 1, 700, 381, 0}, // even beyond an edge
    {100, 385, 0, 0, 5, 100, 385, 0}, // dead: never moved
    {100, 200, 0, 0, 5, 100, 200, 0},
};

TEST(EnemyWalk, GroundWalkTurnsAndFalling)
{
    for (const walk_case &c : walk_cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.x << "," << c.y << " after " << c.ticks);
        fresh_without_passes();
        zep_x[1] = c.x;
        zep_y[1] = c.y;
        zep_lewo[1] = c.left;
        zep_zyje[1] = c.alive;
        ktory = 1;
        for (int t = 0; t < c.ticks; t++) go_zepka();
        EXPECT_EQ(zep_x[1], c.x_after);
        EXPECT_EQ(zep_y[1], c.y_after);
        EXPECT_EQ(zep_lewo[1], c.left_after);
    }
}

TEST(EnemyWalk, WholePoolKeepsItsInvariants)
{
    fresh_without_passes();
    ran_seed(99);
    zep_layout();
    const s32 n = 400;
    ktory = n;
    for (s32 i = 2; i <= n; i++) zep_zyje[i] = 1;
    std::vector<s32> x0(n + 1), y0(n + 1);
    std::vector<flag> l0(n + 1);
    std::vector<bool> on_screen(n + 1, false);
    for (s32 i = 1; i <= n; i++) {
        x0[i] = zep_x[i];
        y0[i] = zep_y[i];
        l0[i] = zep_lewo[i];
    }
    long faults = 0;
    for (int tick = 1; tick <= 2000; tick++) {
        go_zepka();
        EXPECT_EQ(klatka_g, tick % 11) << "tick " << tick;
        for (s32 i = 1; i <= n; i++) {
            s32 x = zep_x[i], y = zep_y[i];
            if (y0[i] != 385 && tick < 385 - y0[i]) {
                // still falling, one pixel a tick, straight down, never turned
                faults += y != y0[i] + tick || x != x0[i] || zep_lewo[i] != l0[i];
            } else {
                faults += y != 385;
                if (x >= 0 && x <= 608) on_screen[i] = true;
                // once on screen, an enemy paces between -1 and 609
                if (on_screen[i]) faults += x < -1 || x > 609;
            }
        }
    }
    EXPECT_EQ(faults, 0);
}

TEST(EnemyWalk, BothPassesRunAfterTheEnemiesMove)
{
    for (int who : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "player " << who);
        fresh_apart(who);
        zep_x[1] = players[who - 1].x + 33; // walks left into the character: touching at 32 apart
        zep_y[1] = 385;
        zep_lewo[1] = 1;
        zep_zyje[1] = 1;
        ktory = 1;
        go_zepka();
        EXPECT_EQ(tav_zyje, who == 1 ? 0 : 1);
        EXPECT_EQ(fen_zyje, who == 2 ? 0 : 1);
    }
}

} // namespace
