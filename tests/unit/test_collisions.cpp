// Collision passes: stomps, deaths, kill scoring, contact between the characters,
// trampolines and bounds. Pure rules are checked by calling a pass directly on a prepared
// state; the motion cases run the real ticks on the virtual clock.
#include "fixtures.h"
#include "simmatch.h"
#include "vmachine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace
{

void enemy(s32 i, s32 x, s32 y, flag alive = 1)
{
    zep_x[i] = x;
    zep_y[i] = y;
    zep_lewo[i] = 0;
    zep_zyje[i] = alive;
    if (ktory < i) ktory = i;
}

// Puts player p's character at (x, y) for a pass of its own, in a two-player match for
// player 2, with the other character far away.
const player &place(int p, s32 x, s32 y)
{
    fresh_match(p == 1 ? 1 : 2);
    const player &me = players[p - 1], &other = players[2 - p];
    other.x = 600;
    other.y = 100;
    me.x = x;
    me.y = y;
    me.phase = 150;
    return me;
}

enum outcome { NOTHING, STOMP, DEATH };

struct zone_case {
    s32 dx, dy; // character minus enemy
    bool left;  // character faces left
    outcome want;
};

// Every edge of the stomp zone and of the three death zones, both facings.
const zone_case zone_cases[] = {
    // stomp: -32 ... 32 sideways (adjacent sprites touch), feet 0 ... 18 rows into the enemy
    {0, -32, false, STOMP},
    {-32, -32, false, STOMP},
    {32, -32, true, STOMP},
    {33, -32, false, NOTHING},
    {-33, -32, true, NOTHING},
    {0, -33, false, NOTHING},
    {32, -14, true, STOMP}, // 18 rows down: still a stomp
    {0, -13, false, DEATH}, // 19 rows down: death rule 3
    // death rule 3, any facing: about the same height
    {32, 0, false, DEATH}, // adjacent on the ground
    {33, 0, false, NOTHING},
    {-32, 0, true, DEATH},
    {-33, 0, true, NOTHING},
    {-32, -13, false, DEATH},
    {0, 16, true, DEATH},
    {25, 16, false, DEATH},
    {-24, 16, true, DEATH},
    // death rule 1, facing right: enemy above, -32 ... 24 sideways
    {24, 17, false, DEATH},
    {25, 17, false, NOTHING},
    {-32, 17, false, DEATH},
    {-33, 17, false, NOTHING},
    {-24, 20, false, DEATH},
    {24, 32, false, DEATH},
    {0, 33, false, NOTHING},
    // death rule 2, facing left: -23 ... 32 sideways
    {-23, 17, true, DEATH},
    {-24, 17, true, NOTHING},
    {24, 20, true, DEATH},
    {32, 32, true, DEATH},
    {33, 20, true, NOTHING},
    {-23, 33, true, NOTHING},
};

TEST(CollisionZones, StompDeathOrNothingByOffsetAndFacing)
{
    for (int p : {1, 2}) {
        for (const zone_case &c : zone_cases) {
            SCOPED_TRACE(testing::Message() << "player " << p << " dx " << c.dx << " dy " << c.dy
                                            << (c.left ? " facing left" : " facing right"));
            const player &me = place(p, 300 + c.dx, 300 + c.dy);
            me.left = c.left ? 1 : 0;
            enemy(1, 300, 300);
            me.pass();
            outcome got = zep_zyje[1] == 0 ? STOMP : me.alive == 0 ? DEATH : NOTHING;
            EXPECT_EQ(got, c.want);
            if (got == STOMP) {
                EXPECT_EQ(me.alive, 1);
                EXPECT_EQ(me.phase, 25);
                EXPECT_EQ(kills, 1);
            } else {
                EXPECT_EQ(me.phase, 150);
                EXPECT_EQ(kills, 0);
            }
        }
    }
}

TEST(CollisionScoring, ThreeFallingEnemiesInOnePass)
{
    place(1, 200, 270); // feet at 302: 0 ... 18 rows into all three
    enemy(1, 200, 300);
    enemy(2, 200, 300);
    enemy(3, 200, 301);
    kolizje_tavek();

    // height 85 + 85 + 84, multijumpkill 200 + 300, multikill 30
    EXPECT_EQ(bonus_points, 784);
    EXPECT_EQ(kills, 3);
    EXPECT_EQ(combo, 3);
    EXPECT_EQ(jumpkill, 301);
    EXPECT_EQ(multikill_tekst, 3);
    EXPECT_EQ(multijumpkill_tekst, 3);
    EXPECT_EQ(multikill, 0);
    EXPECT_EQ(multijumpkill, 3);
    EXPECT_EQ(jumpk_t, 255);
    EXPECT_EQ(multik_t, 255);
    EXPECT_EQ(multijumpk_t, 255);
    EXPECT_EQ(zep_die_x, 200);
    EXPECT_EQ(zep_die_y, 301);
    EXPECT_EQ(skocz_y, 25);
    EXPECT_EQ(tav_zyje, 1);
    EXPECT_EQ(vclock::sample_count(OBJ_KILL), 3);
    // records: the highest air kill and the multikill counts
    EXPECT_EQ(jumpkill_max, 300);
    EXPECT_EQ(multikill_max, 3);
    EXPECT_EQ(multijumpkill_max, 3);

    // a following pass with nothing left to stomp scores nothing more
    kolizje_tavek();
    EXPECT_EQ(bonus_points, 784);
    EXPECT_EQ(kills, 3);
}

TEST(CollisionScoring, AirKillChainAndGroundKill)
{
    place(1, 200, 352);
    combo = 0;

    // first air kill after a landing, one pixel above the ground: height bonus 1 only,
    // jumpkill popup only
    enemy(1, 200, 384);
    kolizje_tavek();
    EXPECT_EQ(bonus_points, 1);
    EXPECT_EQ(jumpkill, 384);
    EXPECT_EQ(multijumpkill, 1);
    EXPECT_EQ(jumpk_t, 255);
    EXPECT_EQ(multijumpk_t, 0);
    EXPECT_EQ(multik_t, 0);

    // second air kill of the same jump, in a later pass
    tav_y = 218;
    enemy(2, 200, 250);
    kolizje_tavek();
    EXPECT_EQ(bonus_points, 1 + 135 + 200);
    EXPECT_EQ(multijumpkill, 2);
    EXPECT_EQ(multijumpkill_tekst, 2);
    EXPECT_EQ(multijumpk_t, 255);

    // a kill on the ground ends the air-kill chain, not the combo, and scores no bonus
    tav_y = 353;
    enemy(3, 200, 385);
    kolizje_tavek();
    EXPECT_EQ(bonus_points, 336);
    EXPECT_EQ(multijumpkill, 0);
    EXPECT_EQ(combo, 3);
    EXPECT_EQ(kills, 3);
    EXPECT_EQ(jumpkill, 250);
    EXPECT_EQ(zep_die_y, 385);
}

TEST(CollisionScoring, RecordsKeptOnlyInPlayerOnesPass)
{
    fresh_match(2);
    multikill_max = 2;
    tav_x = 500; // above two enemies on the ground
    tav_y = 353;
    fen_x = 100; // above three falling enemies
    fen_y = 268;
    enemy(1, 100, 300);
    enemy(2, 100, 300);
    enemy(3, 100, 300);
    enemy(4, 500, 385);
    enemy(5, 500, 385);

    kolizje_fenlo(); // a multikill of 3, shown as a record ("!": 3 >= 2) but not kept
    EXPECT_EQ(kills, 3);
    EXPECT_EQ(multikill_tekst, 3);
    EXPECT_EQ(multik_t, 255);
    EXPECT_EQ(multikill_max, 2);
    EXPECT_EQ(multijumpkill_max, 1);
    EXPECT_EQ(jumpkill_max, 385);

    multik_t = 0;
    kolizje_tavek(); // a multikill of 2: again shown with "!", record still 2
    EXPECT_EQ(kills, 5);
    EXPECT_EQ(multikill_tekst, 2);
    EXPECT_EQ(multik_t, 255);
    EXPECT_EQ(multikill_max, 2);
    // player 2's air kills reach the records through player 1's pass
    EXPECT_EQ(jumpkill_max, 300);
    EXPECT_EQ(multijumpkill_max, 3);
    EXPECT_EQ(multijumpkill, 0); // reset by player 1's kills on the ground
}

TEST(CollisionPass, DeathDoesNotStopThePass)
{
    place(1, 609, 353);    // just stepped past the right edge
    enemy(1, 629, 353);    // same height, overlapping: kills
    enemy(2, 589, 385, 0); // dead, in the stomp zone: ignored
    enemy(3, 609, 350, 0); // dead, in the death zone: harmless
    enemy(4, 609, 385);    // stompable after the death
    kolizje_tavek();
    EXPECT_EQ(tav_zyje, 0);
    EXPECT_EQ(zep_zyje[1], 1);
    EXPECT_EQ(zep_zyje[4], 0);
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(tav_x, 608); // the tail of the pass still ran

    // from then on the pass does nothing
    enemy(5, 600, 385);
    tav_x = 700;
    kolizje_tavek();
    EXPECT_EQ(zep_zyje[5], 1);
    EXPECT_EQ(tav_x, 700);
}

TEST(CollisionPass, PlayerTwosPassDoesNothingInOnePlayerMode)
{
    fresh_match(1);
    fen_x = 700;
    fen_y = 353;
    enemy(1, 700, 385); // would be stomped
    kolizje_fenlo();
    EXPECT_EQ(zep_zyje[1], 1);
    EXPECT_EQ(fen_x, 700);
    EXPECT_EQ(kills, 0);
    EXPECT_TRUE(vclock::samples().empty());
}

struct edge_case {
    s32 x, y;
    int launch; // 0 none, 1 left trampoline, 2 right trampoline
    s32 x_after;
};

// Trampoline windows (x from -10 to 32 and from 576 to 650, y exactly 337) and the
// clamp to 0 ... 608 that follows them.
const edge_case edge_cases[] = {
    {32, 337, 1, 32},   {33, 337, 0, 33},   {576, 337, 2, 576}, {575, 337, 0, 575},
    {-1, 337, 1, 0},    {609, 337, 2, 608}, {-10, 337, 1, 0},   {-11, 337, 0, 0},
    {650, 337, 2, 608}, {651, 337, 0, 608}, {0, 336, 0, 0},     {0, 338, 0, 0},
    {608, 385, 0, 608}, {700, 200, 0, 608}, {-50, 200, 0, 0},
};

TEST(CollisionTail, TrampolinesAndBounds)
{
    for (int p : {1, 2}) {
        for (const edge_case &c : edge_cases) {
            SCOPED_TRACE(testing::Message() << "player " << p << " at " << c.x << "," << c.y);
            const player &me = place(p, c.x, c.y);
            combo = 7;
            combo_max = 3;
            multijumpkill = 2;
            me.pass();
            EXPECT_EQ(me.x, c.x_after);
            EXPECT_EQ(tramp, c.launch == 1 ? 10 : 0);
            EXPECT_EQ(tramp2, c.launch == 2 ? 10 : 0);
            EXPECT_EQ(vclock::sample_count(OBJ_TRAMP_SND), c.launch ? 1 : 0);
            if (c.launch) {
                EXPECT_EQ(me.phase, -100);
                EXPECT_EQ(combo, 0); // the launch ends the combo, recorded first
                EXPECT_EQ(combo_max, 7);
                EXPECT_EQ(multijumpkill, 0);
            } else {
                EXPECT_EQ(me.phase, 150);
                EXPECT_EQ(combo, 7);
                EXPECT_EQ(combo_max, 3);
                EXPECT_EQ(multijumpkill, 2);
            }
        }
    }
}

struct contact_case {
    s32 dx, dy;       // player 1 minus player 2
    int players;      // 1 or 2
    flag fen_alive;   // player 2 alive
    int bounce;       // 0 none, 1 player 1 on top, 2 player 2 on top
    s32 move1, move2; // sideways pushes of player 1 and player 2
};

const contact_case contact_cases[] = {
    // head bounces: feet exactly at the other's head, up to 32 apart sideways
    {32, -32, 2, 1, 1, 0, 0},
    {-32, -32, 2, 1, 1, 0, 0},
    {33, -32, 2, 1, 0, 0, 0},
    {-33, -32, 2, 1, 0, 0, 0},
    {0, -31, 2, 1, 0, 0, 0},
    {0, 32, 2, 1, 2, 0, 0},
    {-32, 32, 2, 1, 2, -1, 1}, // one body height below and touching: pushed too
    {32, 32, 2, 1, 2, 1, -1},
    // side pushes: touching and overlapping in height
    {-32, 0, 2, 1, 0, -1, 1},
    {32, 0, 2, 1, 0, 1, -1},
    {-32, -31, 2, 1, 0, -1, 1},
    {-33, 0, 2, 1, 0, 0, 0},
    {33, 0, 2, 1, 0, 0, 0},
    {-32, 33, 2, 1, 0, 0, 0},
    // no contact in a one-player match, nor with player 2 dead
    {-32, 0, 1, 1, 0, 0, 0},
    {0, -32, 1, 1, 0, 0, 0},
    {-32, 0, 2, 0, 0, 0, 0},
    {0, -32, 2, 0, 0, 0, 0},
};

TEST(CollisionContact, HeadBouncesAndSidePushes)
{
    for (void (*pass)() : {kolizje_tavek, kolizje_fenlo}) {
        for (const contact_case &c : contact_cases) {
            SCOPED_TRACE(testing::Message()
                         << (pass == kolizje_tavek ? "player 1" : "player 2") << "'s pass, dx "
                         << c.dx << " dy " << c.dy << ", " << c.players << " players, fen_zyje "
                         << int(c.fen_alive));
            fresh_match(c.players);
            fen_zyje = c.fen_alive;
            fen_x = 300;
            fen_y = 200;
            tav_x = 300 + c.dx;
            tav_y = 200 + c.dy;
            skocz_y = 150;
            skocz_y_fen = 150;
            multijumpkill = 2;
            pass();
            EXPECT_EQ(skocz_y, c.bounce == 1 ? 0 : c.bounce == 2 ? 101 : 150);
            EXPECT_EQ(skocz_y_fen, c.bounce == 2 ? 0 : c.bounce == 1 ? 101 : 150);
            EXPECT_EQ(vclock::sample_count(OBJ_JUMP), c.bounce ? 1 : 0);
            EXPECT_EQ(multijumpkill, c.bounce ? 0 : 2);
            EXPECT_EQ(tav_x, 300 + c.dx + c.move1);
            EXPECT_EQ(fen_x, 300 + c.move2);
        }
    }
}

// ---- on the virtual clock ------------------------------------------------------------

constexpr int64_t STEP = 100; // timer units; shorter than any tick's period

// Two-player match, both characters standing on the ground, control and jump ticks running.
void two_standing(s32 x1, s32 x2, bool burst = false)
{
    fresh_match(2);
    vclock::set_burst(burst);
    tav_x = 100;
    tav_y = 385;
    fen_x = 400;
    fen_y = 385;
    gora = gora_fen = 0;
    skocz_y = skocz_y_fen = 0;
    sys_install_int(tavek_go, BPS_TO_TIMER(200));
    vclock::advance(vclock::ms(20));
    tav_x = x1;
    fen_x = x2;
}

// The walking cases also run in burst mode, looked at between the clock's wake-ups.
TEST(CollisionContactClock, WalkingIntoEachOtherStopsThirtyThreeToThirtyFourApart)
{
    for (bool burst : {false, true}) {
        SCOPED_TRACE(burst ? "burst mode" : "due-time order");
        two_standing(100, 300, burst);
        vclock::set_key(KEY_RIGHT, true);
        vclock::set_key(KEY_A, true);
        vclock::advance(vclock::ms(600)); // 120 px each way closes the gap of 168
        for (int i = 0; i < 200; i++) {
            vclock::advance(vclock::BURST_WAKE);
            s32 gap = fen_x - tav_x;
            ASSERT_GE(gap, 33);
            ASSERT_LE(gap, 34);
        }
        // both stand where they met, halfway
        EXPECT_NEAR((tav_x + fen_x) / 2.0, 200.0, 2.0);
    }
}

TEST(CollisionContactClock, PushingAlongAndAgainstTheEdge)
{
    for (bool burst : {false, true}) {
        SCOPED_TRACE(burst ? "burst mode" : "due-time order");
        two_standing(300, 400, burst);
        vclock::set_key(KEY_RIGHT, true);
        vclock::advance(vclock::ms(400)); // the pusher reaches the standing one after 340 ms
        s32 pushed0 = fen_x, pusher0 = tav_x;
        vclock::advance(vclock::secs(1));
        // both move at half the walking speed, 100 px/s
        EXPECT_NEAR(fen_x - pushed0, 100, 2);
        EXPECT_NEAR(tav_x - pusher0, 100, 2);
        for (int i = 0; i < 200; i++) vclock::advance(vclock::BURST_WAKE);
        EXPECT_EQ(fen_x, 608);
        for (int i = 0; i < 100; i++) {
            vclock::advance(vclock::BURST_WAKE);
            ASSERT_EQ(fen_x, 608);
            ASSERT_GE(fen_x - tav_x, 33);
            ASSERT_LE(fen_x - tav_x, 34);
        }
    }
}

TEST(CollisionContactClock, HeadBounceOnAStandingCharacter)
{
    for (s32 apart : {32, 33}) {
        SCOPED_TRACE(testing::Message() << apart << " px apart");
        two_standing(300 + apart, 300);
        tav_y = 300; // player 1 comes down from above
        skocz_y = 150;
        gora = 1;
        s32 lowest = 0, highest = 1000;
        bool landed = false;
        for (int64_t t = 0; t < vclock::secs(3); t += STEP) {
            vclock::advance(STEP);
            lowest = std::max(lowest, tav_y.get());
            highest = std::min(highest, tav_y.get());
            if (gora == 0) landed = true;
        }
        if (apart == 32) {
            // keeps bouncing between 353 and 253, with "jump" at each bounce
            EXPECT_FALSE(landed);
            EXPECT_EQ(lowest, 353);
            EXPECT_EQ(highest, 253);
            EXPECT_GE(vclock::sample_count(OBJ_JUMP), 3);
            EXPECT_EQ(skocz_y_fen, 101); // left to the standing character's next jump
            EXPECT_EQ(fen_y, 385);
        } else {
            EXPECT_TRUE(landed);
            EXPECT_EQ(lowest, 385);
            EXPECT_EQ(vclock::sample_count(OBJ_JUMP), 0);
            EXPECT_EQ(skocz_y_fen, 0);
        }
    }
}

TEST(CollisionTrampolineClock, JumpInsideTheWindowLaunches)
{
    struct {
        s32 x;
        bool launched;
    } cases[] = {{32, true}, {33, false}, {576, true}, {575, false}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x);
        fresh_match(1);
        tav_x = c.x;
        tav_y = 385;
        combo = 4;
        combo_max = 1;
        sys_install_int(tavek_go, BPS_TO_TIMER(200));
        vclock::advance(vclock::ms(20));
        vclock::set_key(KEY_UP, true);
        s32 highest = 385;
        bool checked = false;
        for (int64_t t = 0; t < vclock::ms(1200); t += STEP) {
            vclock::advance(STEP);
            highest = std::min(highest, tav_y.get());
            if (gora == 1) vclock::set_key(KEY_UP, false);
            if (!checked && t >= vclock::ms(300)) {
                checked = true;
                // launched (or not) at y = 337 on the way up; not landed yet
                EXPECT_EQ(combo, c.launched ? 0 : 4);
                EXPECT_EQ(combo_max, c.launched ? 4 : 1);
            }
        }
        EXPECT_EQ(highest, c.launched ? 137 : 285);
        EXPECT_EQ(vclock::sample_count(OBJ_TRAMP_SND) > 0, c.launched);
    }
}

// ---- a scripted match ----------------------------------------------------------------

// One-player match: the character drops in, waits for the first enemy walking towards it
// along the ground, jumps over it at 80 px and comes down on it.
TEST(CollisionMatch, StompTheFirstEnemy)
{
    std::string why;
    ASSERT_TRUE(sim_setup(HOPLARK_DAT, &why)) << why;
    for (bool burst : {false, true}) {
        SCOPED_TRACE(burst ? "burst mode" : "due-time order");
        sim_options o;
        o.burst = burst;
        o.draw = false;
        o.until = 3.5;
        o.on_play_start = [] {
            // every later enemy stays far up in the sky
            for (s32 i = 2; i <= zep_ile; i++) zep_y[i] = -1000000;
        };
        bool jumped = false;
        s32 highest_after_kill = 385;
        o.on_frame = [&](sim_frame &) {
            if (!jumped && gora == 0 && tav_y == 385 && tav_x - zep_x[1] <= 80) {
                vclock::set_key(KEY_UP, true);
                jumped = true;
            } else {
                vclock::set_key(KEY_UP, false);
            }
            if (kills == 1) highest_after_kill = std::min(highest_after_kill, tav_y.get());
        };
        sim_result r = sim_run(o);
        EXPECT_EQ(r.end, END_UNTIL);
        EXPECT_EQ(tav_zyje, 1);
        EXPECT_EQ(tav_x, 256);
        EXPECT_EQ(kills, 1);
        EXPECT_EQ(zep_zyje[1], 0);
        EXPECT_EQ(zep_die_y, 385);
        EXPECT_NEAR(zep_die_x, 256, 32);
        EXPECT_EQ(vclock::sample_count(OBJ_KILL), 1);
        EXPECT_EQ(vclock::sample_count(OBJ_JUMP), 1);
        EXPECT_EQ(bonus_points, 0); // a kill on the ground
        // the bounce rises 75 px from the stomp at y = 353, then the character lands
        EXPECT_NEAR(highest_after_kill, 278, 2);
        EXPECT_EQ(tav_y, 385);
        EXPECT_EQ(combo, 0);
    }
}

} // namespace
