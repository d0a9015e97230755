// The game's enemy code against the plain reference loops: from the same state, every
// collision pass, walk tick, player tick, activation and frame must leave the same game
// state, play the same samples and draw the same pixels. Scenarios are random: crowds as
// a match leaves them, and crowds packed around the characters at the exact edges of the
// stomp and death zones, with several enemies on the same place.
#include "crowd.h"
#include "headless.h"
#include "reference.h"
#include "simmatch.h"
#include "vclock.h"

#include <gtest/gtest.h>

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
        ASSERT_TRUE(headless_data());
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
        const s32 n = chance(30) ? pick(1, 63) : pick(64, 400);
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

} // namespace
