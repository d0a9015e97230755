// The game's enemy code against the plain reference loops: from the same state, every
// collision pass, walk tick, player tick, activation and frame must leave the same game
// state, play the same samples and draw the same pixels. Scenarios are random: crowds as
// a match leaves them, and crowds packed around the characters at the exact edges of the
// stomp and death zones, with several enemies on the same place. Then whole matches side
// by side, from play start to their end: random ones, one driven to the full pool, and
// short ones with walkers at every value near the edges of the layout's ranges, the
// screen and the index's window.
#include "crowd.h"
#include "crowd_index.h"
#include "reference.h"
#include "side_by_side.h"
#include "simmatch.h"
#include "vmachine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{

// Every game-state variable, the enemy arrays up to element `upto`.
struct snapshot {
    std::vector<int64_t> v;
    std::vector<int> samples;
};

snapshot take(s32 upto)
{
    snapshot s;
    for (const sim_var &var : sim_vars()) {
        const int n = var.size == 0 ? 1 : std::min(var.size, int(upto) + 1);
        for (int i = 0; i < n; i++) s.v.push_back(var.get(i));
    }
    return s;
}

void restore(const snapshot &s, s32 upto)
{
    size_t k = 0;
    for (const sim_var &var : sim_vars()) {
        const int n = var.size == 0 ? 1 : std::min(var.size, int(upto) + 1);
        for (int i = 0; i < n; i++) var.set(s.v[k++], i);
    }
}

// Where two snapshots first differ, by variable name; empty when they are the same.
std::string difference(const snapshot &a, const snapshot &b, s32 upto)
{
    size_t k = 0;
    for (const sim_var &var : sim_vars()) {
        const int n = var.size == 0 ? 1 : std::min(var.size, int(upto) + 1);
        for (int i = 0; i < n; i++, k++)
            if (a.v[k] != b.v[k])
                return std::string(var.name) + "[" + std::to_string(i) + "]: reference " +
                       std::to_string(a.v[k]) + ", game " + std::to_string(b.v[k]);
    }
    if (a.samples != b.samples) return "samples played differ";
    return "";
}

std::vector<int> samples_since(size_t from)
{
    std::vector<int> out;
    const auto &all = vclock::samples();
    for (size_t i = from; i < all.size(); i++) out.push_back(all[i].sample);
    return out;
}

struct step_kind {
    const char *name;
    void (*ref)();
    void (*game)();
};
const step_kind steps[] = {
    {"kolizje_tavek", ref_kolizje_tavek, kolizje_tavek},
    {"kolizje_fenlo", ref_kolizje_fenlo, kolizje_fenlo},
    {"go_zepka", ref_go_zepka, go_zepka},
    {"tavek_go", ref_tavek_go, tavek_go},
    {"tav_jump", ref_tav_jump, tav_jump},
    {"fen_jump", ref_fen_jump, fen_jump},
    {"zep_dodaj", zep_dodaj, zep_dodaj},
};

class Differential : public ::testing::Test
{
  protected:
    std::mt19937 rng{20261215};
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    bool chance(int percent) { return pick(1, 100) <= percent; }

    // A character place near an enemy, often at an exact edge of a zone.
    s32 near_offset()
    {
        static const s32 edges[] = {-33, -32, -24, -23, -16, -14, -13, -4, 0, 4,
                                    13,  14,  16,  17,  18,  19,  24,  32, 33};
        return chance(70) ? edges[pick(0, std::size(edges) - 1)] : pick(-40, 40);
    }

    // Enemies 1 ... n packed around (cx, cy): on the ground and falling, some on the very
    // same places, some dead, and some still waiting beyond n.
    void packed(s32 n, s32 limit, s32 cx, s32 cy)
    {
        match_reset();
        for (s32 i = 1; i <= limit; i++) {
            const bool same_as_before = i > 1 && chance(25);
            zep_x[i] = same_as_before ? zep_x[i - 1].get() : cx + pick(-40, 40);
            zep_y[i] = same_as_before ? zep_y[i - 1].get()
                       : chance(40)   ? GROUND_Y
                                      : cy + pick(-40, 40);
            zep_lewo[i] = flag(pick(0, 1));
            zep_zyje[i] = flag(chance(80) ? 1 : 0);
        }
        ktory = n;
    }

    // Random scores, records, phases and facings, so that the record upkeep and the chains
    // meet every order of values.
    void scores()
    {
        combo = pick(0, 5);
        combo_max = pick(1, 6);
        multikill = 0;
        multikill_max = pick(1, 4);
        multijumpkill = pick(0, 4);
        multijumpkill_max = pick(1, 4);
        jumpkill = pick(200, 385);
        jumpkill_max = pick(200, 385);
        kills = pick(0, 50);
        bonus_points = pick(0, 500);
        lewo = flag(pick(0, 1));
        lewo_fen = flag(pick(0, 1));
        gora = flag(pick(0, 1));
        gora_fen = flag(pick(0, 1));
        skocz_y = pick(-100, 200);
        skocz_y_fen = pick(-100, 200);
        czas = pick(1, 30);
    }

    // Moves a character next to a random live enemy, or somewhere random.
    void approach(relaxed<s32> &x, relaxed<s32> &y)
    {
        const s32 n = ktory;
        if (n >= 1 && chance(70)) {
            const s32 i = pick(1, n);
            x = zep_x[i] + near_offset();
            y = zep_y[i] + near_offset();
        } else {
            x = pick(-12, 620);
            y = chance(30) ? GROUND_Y : chance(20) ? 337 : pick(-60, 420);
        }
    }

    // Runs `count` random steps from the current state, each by the reference and then by
    // the game from the same state; frames now and then, often several in a row (the game
    // keeps a crowd that does not move between frames).
    void run_steps(int count, s32 upto, const std::string &what)
    {
        bool last_was_frame = false;
        for (int k = 0; k < count; k++) {
            if (chance(15)) approach(tav_x, tav_y);
            if (chance(15)) approach(fen_x, fen_y);
            if (chance(5)) tav_zyje = 1;
            if (chance(5)) fen_zyje = 1;
            for (int key : {KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_A, KEY_D, KEY_W})
                vclock::set_key(key, chance(30));

            const snapshot before = take(upto);
            const bool frame = chance(4) || (last_was_frame && chance(70));
            last_was_frame = frame;
            const step_kind &st = steps[pick(0, std::size(steps) - 1)];
            SCOPED_TRACE(what + ", step " + std::to_string(k) + ": " + (frame ? "frame" : st.name));

            size_t mark = vclock::samples().size();
            if (frame) {
                ref_play_frame();
                blit(buffer, reference_frame, 0, 0, 0, 0, 640, 480);
            } else {
                st.ref();
            }
            snapshot want = take(upto);
            want.samples = samples_since(mark);

            restore(before, upto);
            mark = vclock::samples().size();
            if (frame)
                play_frame();
            else
                st.game();
            snapshot got = take(upto);
            got.samples = samples_since(mark);

            ASSERT_EQ(difference(want, got, upto), "");
            if (frame) {
                ASSERT_EQ(differing_pixels(), 0);
            }
        }
    }

    int differing_pixels()
    {
        int n = 0;
        for (int y = 0; y < 480; y++)
            n += std::memcmp(buffer->line[y], reference_frame->line[y], 640 * 2) != 0;
        return n;
    }

    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(sim_setup(HOPLARK_DAT, &why)) << why;
        ASSERT_TRUE(popups_create());
        vclock::reset();
        ran_seed(5);
        compose_background();
        reference_frame = create_bitmap(640, 480);
    }
    void TearDown() override
    {
        destroy_bitmap(reference_frame);
        vclock::release_keys();
    }
    BITMAP *reference_frame = nullptr;
};

// Crowds packed around the characters: exact-edge contacts, multikills on one place,
// deaths and stomps in one pass, two players, below and above the size where the game
// starts keeping its index.
TEST_F(Differential, PackedCrowdsStepByStep)
{
    for (int scenario = 0; scenario < 1500; scenario++) {
        const s32 n = chance(30) ? pick(1, CROWD_INDEX_FROM - 1) : pick(CROWD_INDEX_FROM, 400);
        const s32 limit = n + 40; // some waiting enemies, for activations
        const s32 cx = pick(-20, 630), cy = chance(50) ? GROUND_Y : pick(-20, 400);
        vclock::reset();
        packed(n, limit, cx, cy);
        scores();
        player_1 = chance(50) ? 1 : 0;
        approach(tav_x, tav_y);
        approach(fen_x, fen_y);
        zep_index_reset(); // the pool was written directly
        run_steps(20, limit, "packed scenario " + std::to_string(scenario));
        if (HasFatalFailure()) return;
    }
}

// Crowds as a match leaves them, up to the whole pool, with the characters among them.
TEST_F(Differential, MatchCrowdsStepByStep)
{
    const s32 sizes[] = {70, 500, 3000, 20000, 100000};
    for (s32 n : sizes) {
        const int scenarios = n >= 20000 ? 2 : 12;
        for (int scenario = 0; scenario < scenarios; scenario++) {
            vclock::reset();
            ref_crowd(n, uint32_t(scenario + 1));
            scores();
            player_1 = chance(50) ? 1 : 0;
            approach(tav_x, tav_y);
            approach(fen_x, fen_y);
            zep_index_reset();
            const s32 upto = std::min(zep_ile, n + 50);
            run_steps(n >= 20000 ? 40 : 150, upto,
                      "crowd of " + std::to_string(n) + ", scenario " + std::to_string(scenario));
            if (HasFatalFailure()) return;
        }
    }
}

// ---- whole matches ------------------------------------------------------------------------

std::string replay(const match_plan &p, const match_report &r)
{
    return "plan " + plan_args(p) + "\nfirst difference " + r.where +
           "\nreplay: build/tests/hoplark_match_diff " + plan_args(p);
}

class WholeMatches : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(sim_setup(HOPLARK_DAT, &why)) << why;
    }
};

// Random matches of a minute: one and two players, both clock modes, frame rates from 10
// to 60, activation paces up to 7000 a second, some with walkers laid out at edges.
TEST_F(WholeMatches, RandomMatchesOfAMinute)
{
    int both_modes[2][2] = {};
    s32 most = 0;
    for (uint64_t k = 1; k <= 16; k++) {
        const match_plan p = random_plan(k, 60);
        const match_report r = play_side_by_side(p);
        ASSERT_TRUE(r.same) << "random match " << k << ": " << replay(p, r);
        EXPECT_EQ(r.result.end, p.revive ? END_UNTIL : r.result.end);
        both_modes[p.players - 1][p.burst]++;
        most = std::max(most, r.ktory);
    }
    for (auto &players : both_modes)
        for (int n : players) EXPECT_GT(n, 0); // every game mode in both clock modes
    EXPECT_GE(most, 10000);
}

// The pool filled within ten seconds, then played full.
TEST_F(WholeMatches, DrivenToTheFullPool)
{
    match_plan p;
    p.seed = 77;
    p.players = 2;
    p.fps = 10;
    p.seconds = 14;
    p.czas = 50000; // 10000 activations a second
    const match_report r = play_side_by_side(p);
    ASSERT_TRUE(r.same) << replay(p, r);
    EXPECT_EQ(r.ktory, zep_ile);
}

// Walkers at every value near the ends of the layout's ranges (the ground's and the sky's
// columns), of the screen's turning edges, of the frame's clipping and of the index's
// window, walking either way or standing, alone or in a group (on the same place and the
// places beside it), filed when the index is first built or activated later, with the
// characters placed near them. 64 enemies are in play, so the index is in use.
TEST_F(WholeMatches, WalkersAtEveryEdge)
{
    std::vector<s32> xs;
    for (s32 edge : {WALK_IN_LEFT_LO, CROWD_WIN_LO, WALK_IN_LEFT_HI + 1, WALK_IN_LEFT_HI,
                     WALK_LEFT_EDGE, WALK_RIGHT_EDGE, WALK_IN_RIGHT_LO - 1, WALK_IN_RIGHT_LO,
                     CROWD_WIN_HI - 1, WALK_IN_RIGHT_HI})
        for (s32 d = -2; d <= 2; d++) xs.push_back(edge + d);
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());

    int scenario = 0;
    for (s32 x : xs) {
        for (int lewo : {0, 1, 2}) {
            for (int form = 0; form < 4; form++) {
                const bool group = form & 1, activated_later = form & 2;
                if (lewo == 2 && group) continue; // groups mix the directions already
                match_plan p;
                p.seed = uint32_t(1000 + scenario++);
                p.players = 1 + scenario % 2;
                p.burst = scenario % 3 == 0;
                p.fps = 10;
                p.seconds = 4; // a walker that left the index shows within 2.6 s
                const s32 first = activated_later ? 64 : 60;
                auto layout = [&] {
                    // Enemies 2 ... 63 dead, the edge walkers at `first` on, the rest of
                    // the pool kept far above the screen.
                    ktory = 63;
                    for (s32 i = 2; i <= 63; i++) zep_zyje[i] = 0;
                    for (s32 i = 64; i <= 400; i++) zep_y[i] = -30000;
                    const s32 n = group ? 5 : 1;
                    for (s32 j = 0; j < n; j++) {
                        const s32 i = first + j;
                        zep_x[i] = x + (j == 0 ? 0 : j == 1 ? 0 : j == 2 ? 1 : j == 3 ? -1 : 2);
                        zep_y[i] = GROUND_Y;
                        zep_lewo[i] = flag(j == 1 ? 1 - std::min(lewo, 1) : lewo);
                        zep_zyje[i] = flag(i <= ktory ? 1 : 0);
                    }
                    tav_x = std::clamp(x - 20 + scenario % 41, 0, 608);
                    fen_x = std::clamp(x + 10, 0, 608);
                    zep_index_reset();
                };
                const match_report r = play_side_by_side(p, layout);
                ASSERT_TRUE(r.same) << "walker at x = " << x << ", zep_lewo " << lewo
                                    << (group ? ", in a group" : ", alone")
                                    << (activated_later ? ", activated in play" : ", in play")
                                    << ": " << replay(p, r);
            }
        }
    }
}

// The walker of the fault's report, at every place of the layout's ground ranges: as enemy
// 71 (with the index) and as enemy 11 (plain loops) it ends the match the same way at the
// same time. The sky's columns land at 0 ... 608 and are covered by the edges above.
TEST(EdgeWalker, SameMatchAsEnemy71OrEnemy11)
{
    std::string why;
    ASSERT_TRUE(sim_setup(HOPLARK_DAT, &why)) << why;
    auto play = [](s32 k, s32 x, int lewo) {
        sim_options o;
        o.draw = false;
        o.until = 25;
        o.on_play_start = [&] {
            ktory = k - 1;
            zep_zyje[1] = 0;
            // Player 1 where the fault showed: a ghost from the right passes 400 long
            // after the real walker, one from the left meets it there.
            tav_x = x < 0 ? 100 : 400;
            zep_x[k] = x;
            zep_y[k] = GROUND_Y;
            zep_lewo[k] = flag(lewo);
            for (s32 i = k + 1; i <= k + 30; i++) zep_y[i] = -30000; // later ones far above
            zep_index_reset();
        };
        // The match's end, time, frames and scores; not the count of enemies activated.
        const std::string json = sim_result_json(sim_run(o));
        return json.substr(0, json.rfind(", \"ktory\""));
    };
    int checked = 0;
    for (s32 x = -1032; x <= 1640; x++) {
        if (x > -32 && x < 640) x = 640;
        // Every value near the ends, every 13th elsewhere.
        const bool near_end = x < -1020 || (x > -140 && x < -110) || x > 1630 ||
                              (x > 630 && x < 650) || (x > 755 && x < 780);
        if (!near_end && x % 13 != 0) continue;
        for (int lewo : {0, 1}) {
            EXPECT_EQ(play(71, x, lewo), play(11, x, lewo)) << "x = " << x << ", zep_lewo " << lewo;
            checked++;
        }
    }
    EXPECT_GT(checked, 300);
}

} // namespace
