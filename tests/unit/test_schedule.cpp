// The timer schedule of the real game code on the virtual clock: rates, the time tick,
// which callbacks are installed in each phase of a match, and what survives the end of
// play.
#include "simmatch.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{

struct tick {
    const char *name;
    timer_proc proc;
};
const tick ticks[] = {{"tavek_go", tavek_go},   {"tav_jump", tav_jump},
                      {"fen_jump", fen_jump},   {"go_zepka", go_zepka},
                      {"zep_dodaj", zep_dodaj}, {"czas_dodaj", czas_dodaj},
                      {"chmur1_go", chmur1_go}, {"chmur2_go", chmur2_go},
                      {"chmur3_go", chmur3_go}, {"pokaztekst_tim", pokaztekst_tim}};
const timer_proc end_of_play_six[] = {tavek_go, tav_jump,  fen_jump,
                                      go_zepka, zep_dodaj, czas_dodaj};

// The installed callbacks by name, in table order, e.g. "tavek_go tav_jump".
std::string installed_ticks()
{
    std::string s;
    for (const tick &t : ticks)
        if (vclock::installed(t.proc)) s += std::string(s.empty() ? "" : " ") + t.name;
    return s;
}

const std::string always = "chmur1_go chmur2_go chmur3_go pokaztekst_tim";
const std::string all_ten = "tavek_go tav_jump fen_jump go_zepka zep_dodaj czas_dodaj " + always;

// A match in which nothing ends play early: every enemy of the pool waits far above the
// sky, so none ever lands, and the bonus keeps the coins positive.
void quiet_field()
{
    for (int i = 1; i <= zep_ile; i++) zep_y[i] = -1000000;
    bonus_points = 1000000;
}

bool setup()
{
    std::string why;
    bool ok = sim_setup(HOPLARK_DAT, &why);
    EXPECT_TRUE(ok) << why;
    return ok;
}

} // namespace

// Calls counted by their due times over windows of play: the rates of the schedule table,
// in due-time order and in burst mode alike.
TEST(Schedule, CallbackRatesOverPlay)
{
    if (!setup()) return;
    struct rate {
        timer_proc proc;
        const char *name;
        double per_second, from, to; // window in seconds of play
    };
    const rate rates[] = {
        {tavek_go, "tavek_go", 200, 1, 29},
        {tav_jump, "tav_jump on the ground", 300, 5, 29},
        {go_zepka, "go_zepka", 100, 0, 29},
        {czas_dodaj, "czas_dodaj", 0.5, 0, 29},
        {chmur1_go, "chmur1_go", 10, 0, 29},
        {chmur2_go, "chmur2_go", 20, 0, 29},
        {chmur3_go, "chmur3_go", 30, 0, 29},
        {pokaztekst_tim, "pokaztekst_tim", 100, 0, 29},
        {zep_dodaj, "zep_dodaj before 18 s", 1, 0.5, 17.5},
        {zep_dodaj, "zep_dodaj from 18 s", 2, 18.25, 27.75},
    };
    for (bool burst : {false, true}) {
        SCOPED_TRACE(burst ? "burst mode" : "due-time order");
        std::map<timer_proc, std::vector<int64_t>> due_times;
        vclock::reset();
        sim_options o;
        o.burst = burst;
        o.draw = false;
        o.until = 30;
        o.on_play_start = [&] {
            quiet_field();
            // Inside the hook the slot has already been wound on by one period.
            vclock::set_call_hook(
                [&](timer_proc p) { due_times[p].push_back(vclock::due(p) - vclock::period(p)); });
        };
        sim_result r = sim_run(o);
        vclock::set_call_hook(nullptr);
        ASSERT_EQ(r.end, END_UNTIL);
        for (const rate &x : rates) {
            SCOPED_TRACE(x.name);
            int64_t from = r.play_start + vclock::secs(x.from);
            int64_t to = r.play_start + vclock::secs(x.to);
            long n = 0;
            for (int64_t t : due_times[x.proc]) n += t > from && t <= to;
            EXPECT_NEAR(double(n), x.per_second * (x.to - x.from), 1.0);
        }
    }
}

TEST(Schedule, TimeTickCountsTwoSecondSteps)
{
    if (!setup()) return;
    const struct {
        double t;
        int czas;
    } expect[] = {{0, 1}, {1.99, 1}, {2, 2}, {7.99, 4}, {8, 5}, {17.99, 9}, {18, 10}, {19.99, 10}};
    std::map<int64_t, int> seen; // czas by frame time
    sim_options o;
    o.draw = false;
    o.fps = 100;
    o.until = 20;
    o.on_play_start = quiet_field;
    o.on_frame = [&](sim_frame &f) { seen[f.t] = czas; };
    sim_run(o);
    for (const auto &e : expect) {
        SCOPED_TRACE(e.t);
        auto it = seen.find(vclock::secs(e.t));
        ASSERT_NE(it, seen.end());
        EXPECT_EQ(it->second, e.czas);
    }
}

// The phases of two matches as match_run takes them, seen from the parts it is given, as
// the game's main loop gives them.
TEST(Schedule, InstalledCallbacksInEachPhase)
{
    if (!setup()) return;
    vclock::reset();
    ran_seed(1);
    compose_background();

    std::vector<std::string> seen;
    auto see = [&seen] { seen.push_back(installed_ticks()); };
    match_parts two;
    two.menu = [&] {
        see(); // the first match reset and menu
        menu_enter(2);
        see(); // game mode chosen
        sys_rest(200);
        see(); // the menu's last rest
        return true;
    };
    two.play = [&] {
        see();
        sys_rest(3000);
    };
    two.game_over = [&] {
        see();
        sys_rest(1000);
        see(); // after the game-over screen
        return true;
    };
    EXPECT_EQ(match_run(two), MATCH_PLAYED);
    EXPECT_EQ(seen, (std::vector<std::string>{"", "tavek_go", "tavek_go tav_jump fen_jump", all_ten,
                                              always, always}));

    seen.clear();
    match_parts one;
    one.menu = [&] {
        see(); // the second match reset and menu
        menu_enter(1);
        sys_rest(200);
        see(); // one-player mode chosen
        return true;
    };
    one.play = see;
    EXPECT_EQ(match_run(one), MATCH_PLAYED) << "no game-over screen";
    EXPECT_EQ(installed_ticks(), always);
    EXPECT_EQ(seen, (std::vector<std::string>{always, "tavek_go tav_jump " + always,
                                              "tavek_go tav_jump go_zepka zep_dodaj czas_dodaj " +
                                                  always}));
    EXPECT_EQ(vclock::install_failures(), 0);
    EXPECT_LE(vclock::max_installed(), vclock::MAX_SLOTS);
}

// A menu that leaves the game starts no play; a game-over screen that leaves it ends the
// run after play's end.
TEST(Schedule, LeavingTheGameEndsTheMatchWhereItIs)
{
    if (!setup()) return;
    vclock::reset();
    ran_seed(1);
    compose_background();

    bool played = false;
    match_parts exit_in_menu;
    exit_in_menu.menu = [] { return false; };
    exit_in_menu.play = [&played] { played = true; };
    exit_in_menu.game_over = [&played] { return played = true; };
    EXPECT_EQ(match_run(exit_in_menu), MATCH_EXIT);
    EXPECT_FALSE(played);
    EXPECT_EQ(installed_ticks(), "");
    EXPECT_EQ(vclock::tune_playing(), -1);

    match_parts exit_in_game_over;
    exit_in_game_over.menu = [] { return menu_enter(1); };
    exit_in_game_over.play = [] { sys_rest(1000); };
    exit_in_game_over.game_over = [] {
        EXPECT_EQ(installed_ticks(), always);
        EXPECT_EQ(vclock::tune_playing(), OBJ_END);
        return false;
    };
    EXPECT_EQ(match_run(exit_in_game_over), MATCH_EXIT);
}

// End of play leaves none of the six able to run, even when the timer thread serves the
// slots in bursts; the cloud and popup ticks go on at an even pace into the next match.
TEST(Schedule, EndOfPlayStopsSixAndKeepsTheRest)
{
    if (!setup()) return;
    for (bool burst : {false, true}) {
        SCOPED_TRACE(burst ? "burst mode" : "due-time order");
        vclock::reset();
        sim_options o;
        o.players = 2;
        o.burst = burst;
        o.draw = false;
        o.until = 5;
        o.on_play_start = quiet_field;
        sim_result first = sim_run(o);
        ASSERT_EQ(first.end, END_UNTIL);

        uint64_t before[6];
        for (int i = 0; i < 6; i++) before[i] = vclock::calls(end_of_play_six[i]);
        sys_rest(10000); // the game-over screen
        for (int i = 0; i < 6; i++) EXPECT_EQ(vclock::calls(end_of_play_six[i]), before[i]) << i;

        o.next_match = true;
        o.players = 1;
        sim_result second = sim_run(o);
        ASSERT_EQ(second.end, END_UNTIL);
        // Installed once at the first play start and never restarted.
        const int64_t span = vclock::now() - first.play_start;
        for (const tick &t : ticks) {
            if (always.find(t.name) == std::string::npos) continue;
            SCOPED_TRACE(t.name);
            EXPECT_EQ(vclock::calls(t.proc), uint64_t(span / vclock::period(t.proc)));
        }
        EXPECT_EQ(vclock::install_failures(), 0);
        EXPECT_LE(vclock::max_installed(), vclock::MAX_SLOTS);
    }
}
