// The control tick and the jump ticks, run on the virtual clock.
#include "fixtures.h"
#include "vmachine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace
{

constexpr int64_t STEP = 100; // timer units; shorter than any tick's period

// The menu's start of control: the control tick, which installs the jump ticks.
void start_control()
{
    sys_install_int(tavek_go, BPS_TO_TIMER(200));
}

struct period_row {
    s32 phase, per_second;
    long period;
};

const period_row period_rows[] = {
    {-100, 500, 2386}, {0, 300, 3977},   {25, 250, 4772},   {50, 200, 5965},
    {99, 102, 11697},  {100, 200, 5965}, {101, 202, 5906},  {150, 300, 3977},
    {200, 400, 2982},  {348, 696, 1714}, {518, 1036, 1151},
};

TEST(ControlTick, JumpTickPeriodFollowsThePhase)
{
    for (const period_row &r : period_rows) {
        SCOPED_TRACE(testing::Message() << "phase " << r.phase);
        EXPECT_EQ(jump_period(r.phase), r.period);

        // A standing character keeps its phase: the jump tick runs at that phase's rate.
        fresh_apart(1);
        skocz_y = r.phase;
        start_control();
        vclock::advance(vclock::ms(5));
        ASSERT_TRUE(vclock::installed(tav_jump));
        EXPECT_EQ(vclock::period(tav_jump), r.period);
        uint64_t before = vclock::calls(tav_jump);
        vclock::advance(vclock::secs(1));
        EXPECT_NEAR(double(vclock::calls(tav_jump) - before), r.per_second, 1.0);
        EXPECT_EQ(tav_y, 385);
        EXPECT_EQ(vclock::period(tav_jump), r.period);
    }
}

struct keys_row {
    int player_count, who;
    bool right, left;
    flag lewo_before, klatka_before;
    s32 dx;
    flag lewo_after, klatka_after;
};

// One run of the control tick with the given keys held (Right/Left for player 1, D/A for
// player 2).
const keys_row keys_rows[] = {
    {1, 1, false, false, 1, 1, 0, 1, 1},
    {1, 1, true, false, 1, 1, 1, 0, 0},
    {1, 1, false, true, 0, 0, -1, 1, 1},
    {1, 1, true, true, 0, 1, 0, 1, 1}, // both: no move, faces left, frame unchanged
    {1, 1, true, true, 0, 0, 0, 1, 0},
    {2, 2, true, false, 1, 0, 1, 0, 1},
    {2, 2, false, true, 0, 1, -1, 1, 0},
    {2, 2, true, true, 0, 1, 0, 1, 1},
    {1, 2, true, true, 0, 1, 0, 0, 1}, // one-player: A and D do nothing
    {1, 2, false, true, 0, 0, 0, 0, 0},
};

TEST(ControlTick, SidewaysKeysFacingAndWalkFrame)
{
    for (const keys_row &r : keys_rows) {
        SCOPED_TRACE(testing::Message() << r.player_count << " players, player " << r.who
                                        << (r.right ? " right" : "") << (r.left ? " left" : ""));
        fresh_apart(r.player_count);
        // By the design's names, not through the players' rows, so that a row naming the
        // wrong key or global fails here.
        relaxed<s32> &x = r.who == 1 ? tav_x : fen_x;
        relaxed<flag> &facing = r.who == 1 ? lewo : lewo_fen;
        relaxed<flag> &frame = r.who == 1 ? klatka : klatka_fen;
        vclock::set_key(r.who == 1 ? KEY_RIGHT : KEY_D, r.right);
        vclock::set_key(r.who == 1 ? KEY_LEFT : KEY_A, r.left);
        facing = r.lewo_before;
        frame = r.klatka_before;
        s32 x0 = x;
        tavek_go();
        EXPECT_EQ(x, x0 + r.dx);
        EXPECT_EQ(facing, r.lewo_after);
        EXPECT_EQ(frame, r.klatka_after);
    }
}

TEST(ControlTick, WalkFrameReturnsToZeroWithinElevenRuns)
{
    for (const player &p : players) {
        fresh_apart(2);
        p.frame = 1;
        p.left = 1;
        for (int run = 1; run <= 10; run++) tavek_go();
        EXPECT_EQ(p.frame, 1);
        tavek_go();
        EXPECT_EQ(p.frame, 0);
        EXPECT_EQ(p.left, 1);
        // and walking right 200 px/s: one pixel per run
        vclock::set_key(p.key_right, true);
        s32 x0 = p.x;
        for (int run = 0; run < 100; run++) tavek_go();
        EXPECT_EQ(p.x - x0, 100);
    }
}

TEST(ControlTick, JumpKeyStartsAJumpOnlyFromStanding)
{
    for (flag airborne : {0, 1}) {
        fresh_apart(1);
        gora = airborne;
        skocz_y = airborne ? 40 : 0;
        vclock::set_key(KEY_UP, true);
        tavek_go();
        EXPECT_EQ(gora, 1);
        EXPECT_EQ(skocz_y, airborne ? 40 : 0); // the phase keeps its value
        EXPECT_EQ(vclock::sample_count(OBJ_JUMP), airborne ? 0 : 1);
    }
    // one-player: W does nothing, and player 2's jump tick is never installed
    fresh_apart(1);
    vclock::set_key(KEY_W, true);
    start_control();
    vclock::advance(vclock::secs(1));
    EXPECT_EQ(gora_fen, 0);
    EXPECT_FALSE(vclock::installed(fen_jump));
    EXPECT_EQ(vclock::sample_count(OBJ_JUMP), 0);
}

TEST(ControlTick, PlayerOneDeadStopsTheTickAfterOneDie)
{
    fresh_apart(2);
    start_control();
    vclock::advance(vclock::ms(20));
    vclock::set_key(KEY_RIGHT, true);
    vclock::set_key(KEY_D, true);
    tav_zyje = 0;
    s32 x1 = tav_x, x2 = fen_x;
    vclock::advance(vclock::ms(500));
    EXPECT_EQ(vclock::sample_count(OBJ_DIE), 1);
    EXPECT_FALSE(vclock::installed(tavek_go));
    // the last run still moved both characters, once
    EXPECT_EQ(tav_x, x1 + 1);
    EXPECT_EQ(fen_x, x2 + 1);
}

TEST(ControlTick, PlayerTwoDeadDiesOnEveryRun)
{
    fresh_apart(2);
    fen_zyje = 0;
    start_control();
    vclock::set_key(KEY_RIGHT, true);
    vclock::advance(vclock::ms(100));
    EXPECT_TRUE(vclock::installed(tavek_go));
    EXPECT_EQ(uint64_t(vclock::sample_count(OBJ_DIE)), vclock::calls(tavek_go));
    EXPECT_EQ(vclock::calls(tavek_go), 20u);
    EXPECT_EQ(tav_x, 120); // player 1 still walks
}

TEST(ControlTick, KilledByAnEnemyDieIsHeardOnce)
{
    fresh_apart(1);
    zep_x[1] = 140; // walking left into the standing character
    zep_y[1] = 385;
    zep_lewo[1] = 1;
    zep_zyje[1] = 1;
    ktory = 1;
    start_control();
    sys_install_int(go_zepka, BPS_TO_TIMER(100));
    vclock::advance(vclock::secs(1));
    EXPECT_EQ(tav_zyje, 0);
    EXPECT_EQ(vclock::sample_count(OBJ_DIE), 1);
    EXPECT_FALSE(vclock::installed(tavek_go));
    // no key moves the character any more
    s32 x = tav_x;
    vclock::set_key(KEY_LEFT, true);
    vclock::set_key(KEY_UP, true);
    vclock::advance(vclock::secs(1));
    EXPECT_EQ(tav_x, x);
    EXPECT_EQ(gora, 0);
    EXPECT_EQ(vclock::sample_count(OBJ_DIE), 1);
}

// ---- jump profiles -------------------------------------------------------------------

struct jump_row {
    const char *how;
    int player_count, who;
    void (*setup)();       // puts the characters in place, both ticks already running
    bool (*begun)();       // true from the moment the jump begins
    void (*after_begin)(); // clears the way for an undisturbed landing
    s32 phase0, y0, rise, highest, fall, landing_phase;
    double to_top, to_landing; // seconds: the sums of 1 / rate over the phases passed
};

void nothing() {}

const jump_row jump_rows[] = {
    {"ordinary jump", 1, 1, [] { vclock::set_key(KEY_UP, true); }, [] { return gora == 1; },
     [] { vclock::set_key(KEY_UP, false); }, 0, 385, 100, 285, 100, 200, 0.5460, 0.8938},
    {"bounce after a stomp", 1, 1,
     [] {
         tav_x = 300;
         tav_y = 340;
         skocz_y = 150;
         gora = 1;
         zep_x[1] = 300;
         zep_y[1] = 385;
         zep_zyje[1] = 1;
         ktory = 1;
     },
     [] { return skocz_y.get() == 25; }, nothing, 25, 353, 75, 278, 107, 207, 0.4552, 0.8202},
    {"trampoline launch", 1, 1,
     [] {
         tav_x = 16;
         vclock::set_key(KEY_UP, true);
     },
     [] { return skocz_y.get() == -100; },
     [] {
         vclock::set_key(KEY_UP, false);
         tav_x = 300; // walked out of the window before coming down
     },
     -100, 337, 200, 137, 248, 348, 0.8007, 1.4260},
    {"head bounce, on top", 2, 1,
     [] {
         tav_x = 300;
         tav_y = 340;
         skocz_y = 150;
         gora = 1;
         fen_x = 300;
     },
     [] { return skocz_y.get() == 0; }, [] { fen_x = 500; }, 0, 353, 100, 253, 132, 232, 0.5460,
     0.9682},
    {"head bounce, below", 2, 1,
     [] {
         tav_x = 300;
         tav_y = 290; // rising into a character that stands in the air above
         skocz_y = 50;
         gora = 1;
         fen_x = 310;
         fen_y = 253;
     },
     [] { return skocz_y.get() == 101; }, nothing, 101, 285, 0, 285, 100, 201, 0.0, 0.3453},
    {"entry of player 1", 1, 1,
     [] {
         tav_y = -32;
         skocz_y = 99;
         gora = 1;
     },
     [] { return true; }, nothing, 99, -32, 1, -33, 418, 518, 0.0098, 0.8342},
    {"entry of player 2", 2, 2,
     [] {
         fen_y = -32;
         skocz_y_fen = 101;
         gora_fen = 1;
     },
     [] { return true; }, nothing, 101, -32, 0, -32, 417, 518, 0.0, 0.8194},
};

// Watches one character through a jump, looking at the state between any two callback
// calls, so that every jump-tick run is seen even in burst mode.
struct jump_watch {
    const jump_row &row;
    const player &j;
    int64_t prev_call = 0; // time of the call whose result is being looked at
    int64_t t0 = -1, t_top = -1, t_land = -1;
    s32 phase0 = 0, y0 = 0, highest = 0, last_phase = 0;
    int jumps_on_leaving = -1; // "jump" samples when the character left its starting place

    void look()
    {
        if (t_land >= 0) return;
        if (t0 < 0) {
            if (!row.begun()) return;
            t0 = t_top = prev_call;
            phase0 = last_phase = j.phase;
            y0 = highest = j.y;
            row.after_begin();
            return;
        }
        if (j.airborne == 0) {
            t_land = prev_call;
            return;
        }
        if (jumps_on_leaving < 0 && j.y != y0) jumps_on_leaving = vclock::sample_count(OBJ_JUMP);
        last_phase = j.phase;
        if (j.y < highest) {
            highest = j.y;
            t_top = prev_call;
        }
    }
};

TEST(JumpTick, ProfileOfEveryWayAJumpBegins)
{
    for (bool burst : {false, true}) {
        for (const jump_row &r : jump_rows) {
            SCOPED_TRACE(testing::Message() << r.how << (burst ? ", burst mode" : ""));
            fresh_apart(r.player_count);
            vclock::set_burst(burst);
            start_control();
            vclock::advance(vclock::ms(20));
            r.setup();
            jump_watch w{r, players[r.who - 1]};
            w.prev_call = vclock::now();
            vclock::set_call_hook([&w](timer_proc) {
                w.look();
                w.prev_call = vclock::now();
            });
            while (w.t_land < 0 && vclock::now() < vclock::secs(4)) {
                vclock::advance(vclock::ms(1));
                w.look();
            }
            vclock::set_call_hook(nullptr);
            ASSERT_GE(w.t0, 0) << "the jump never began";
            ASSERT_GE(w.t_land, 0) << "no landing";

            EXPECT_EQ(w.phase0, r.phase0);
            EXPECT_EQ(w.y0, r.y0);
            EXPECT_EQ(w.y0 - w.highest, r.rise);
            EXPECT_EQ(w.highest, r.highest);
            EXPECT_EQ(385 - w.highest, r.fall);
            EXPECT_EQ(w.j.y, 385);
            EXPECT_EQ(w.last_phase + 1, r.landing_phase);
            EXPECT_EQ(w.j.phase, 0);
            // Within one period of the ticks involved: the control tick and the jump tick
            // at the starting phase, and in burst mode the clock's wake-ups.
            double tol = double(BPS_TO_TIMER(200) + jump_period(r.phase0)) +
                         (burst ? 2.0 * vclock::BURST_WAKE : 0.0);
            EXPECT_NEAR(double(w.t_top - w.t0), r.to_top * vclock::HZ, tol);
            EXPECT_NEAR(double(w.t_land - w.t0), r.to_landing * vclock::HZ, tol);
            // no "jump" on the way (a head bounce repeats while the two still touch)
            EXPECT_EQ(vclock::sample_count(OBJ_JUMP), w.jumps_on_leaving);

            // The landing removed the jump tick; the control tick puts it back within one
            // of its periods, at the ground rate.
            vclock::advance(BPS_TO_TIMER(200) + (burst ? vclock::BURST_WAKE : 0));
            EXPECT_TRUE(vclock::installed(w.j.jump_tick));
            EXPECT_EQ(vclock::period(w.j.jump_tick), jump_period(0));
        }
    }
}

TEST(JumpTick, LandingEndsTheSharedCombo)
{
    struct {
        int who;
        s32 combo, combo_max_before, combo_max_after;
    } rows[] = {{1, 5, 2, 5}, {2, 5, 2, 5}, {1, 2, 5, 5}};
    for (auto r : rows) {
        SCOPED_TRACE(testing::Message() << "player " << r.who << ", combo " << r.combo);
        fresh_apart(2);
        const player &j = players[r.who - 1];
        sys_install_int(j.jump_tick, jump_period(150));
        j.y = 383;
        j.phase = 150;
        j.airborne = 1;
        combo = r.combo;
        combo_max = r.combo_max_before;
        multijumpkill = 3;
        j.jump_tick(); // to 384: still in the air
        EXPECT_EQ(j.airborne, 1);
        EXPECT_EQ(combo, r.combo);
        j.jump_tick(); // to 385: landed
        EXPECT_EQ(j.y, 385);
        EXPECT_EQ(j.airborne, 0);
        EXPECT_EQ(j.phase, 0);
        EXPECT_EQ(combo, 0);
        EXPECT_EQ(combo_max, r.combo_max_after);
        EXPECT_EQ(multijumpkill, 0);
        EXPECT_FALSE(vclock::installed(j.jump_tick));
        // standing: never moved, but its collision pass still runs
        zep_x[1] = j.x + 32;
        zep_y[1] = 385;
        zep_zyje[1] = 1;
        ktory = 1;
        j.jump_tick();
        EXPECT_EQ(j.y, 385);
        EXPECT_EQ(j.alive, 0);
    }
}

TEST(JumpTick, HeldJumpKeyJumpsAgainAtEveryLanding)
{
    fresh_apart(1);
    start_control();
    vclock::advance(vclock::ms(20));
    vclock::set_key(KEY_UP, true);
    int landings = 0;
    s32 prev_y = tav_y;
    for (int64_t t = 0; t < vclock::secs(3); t += STEP) {
        vclock::advance(STEP);
        if (prev_y < 385 && tav_y == 385) landings++;
        prev_y = tav_y;
    }
    EXPECT_EQ(landings, 3);
    EXPECT_EQ(vclock::sample_count(OBJ_JUMP), landings + (gora == 1 ? 1 : 0));
}

TEST(JumpTick, StandingCharacterWithAFallingPhaseFailsTwoJumps)
{
    // Held: three attempts, each with "jump", within about 20 ms; the third flies.
    fresh_apart(1);
    skocz_y = 101; // left by a head bounce
    start_control();
    vclock::advance(vclock::ms(20));
    EXPECT_EQ(tav_y, 385); // a standing character is never moved
    vclock::set_key(KEY_UP, true);
    vclock::advance(vclock::ms(30));
    EXPECT_EQ(vclock::sample_count(OBJ_JUMP), 3);
    EXPECT_EQ(gora, 1);
    EXPECT_LT(tav_y, 385);

    // Released after the first attempt: the character stands one pixel low.
    fresh_apart(1);
    skocz_y = 101;
    start_control();
    vclock::advance(vclock::ms(20));
    vclock::set_key(KEY_UP, true);
    while (gora == 0) vclock::advance(STEP);
    vclock::set_key(KEY_UP, false);
    vclock::advance(vclock::ms(100));
    EXPECT_EQ(tav_y, 386);
    EXPECT_EQ(gora, 0);
    EXPECT_EQ(skocz_y, 0);
    EXPECT_EQ(vclock::sample_count(OBJ_JUMP), 1);
}

// ---- the players' rows ---------------------------------------------------------------

// The tests above reach a character's variables, keys and ticks through its row, as the
// game does; so a row that names the other player's global, or swaps two of its own, would
// pass them unseen. Each row must name that player's own ones.
TEST(PlayersTable, EachRowNamesItsOwnPlayersGlobalsKeysPicturesAndTicks)
{
    using globals = std::array<const void *, 8>; // x, y, alive, phase, airborne, left, frame, count
    using numbers = std::array<int, 6>;          // keys right, left, jump; pictures
    struct row {
        globals vars;
        numbers keys_and_pictures;
        void (*jump_tick)();
        void (*pass)();
        bool records;
    };
    const row want[2] = {
        {{&tav_x, &tav_y, &tav_zyje, &skocz_y, &gora, &lewo, &klatka, &licz},
         {KEY_RIGHT, KEY_LEFT, KEY_UP, OBJ_TAVEK, OBJ_TAVEK_G, OBJ_TAVEK_J},
         tav_jump,
         kolizje_tavek,
         true},
        {{&fen_x, &fen_y, &fen_zyje, &skocz_y_fen, &gora_fen, &lewo_fen, &klatka_fen, &licz_fen},
         {KEY_D, KEY_A, KEY_W, OBJ_FENLO, OBJ_FENLO_G, OBJ_FENLO_J},
         fen_jump,
         kolizje_fenlo,
         false},
    };
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(testing::Message() << "player " << i + 1);
        const player &p = players[i];
        EXPECT_EQ(p.number, i + 1);
        EXPECT_EQ(
            globals({&p.x, &p.y, &p.alive, &p.phase, &p.airborne, &p.left, &p.frame, &p.count}),
            want[i].vars);
        EXPECT_EQ(numbers({p.key_right, p.key_left, p.key_jump, p.stand, p.walk, p.jump}),
                  want[i].keys_and_pictures);
        EXPECT_EQ(p.jump_tick, want[i].jump_tick);
        EXPECT_EQ(p.pass, want[i].pass);
        EXPECT_EQ(p.records, want[i].records);
    }
}

} // namespace
