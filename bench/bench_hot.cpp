// bench_hot.cpp: the hot paths of play at 10 ... 100000 activated enemies, the game's code
// ("game") against the plain reference loops ("ref") on the same crowd.
//
//   pass_p1_air    player 1's collision pass, the character in the air among the crowd
//   pass_p1_ground player 1's pass at the height where it stomps enemies on the ground
//   pass_p2_air    player 2's pass in a two-player match
//   walk           one enemy walk tick, both passes included
//   frame          one frame of play drawn into the memory buffer, with its bookkeeping,
//                  after the crowd has moved
//   second         one second of play: every callback on the virtual clock and 60 frames
#include "crowd.h"
#include "crowd_index.h"
#include "reference.h"
#include "simmatch.h"
#include "vmachine.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

// The crowd of the last setup, kept to restore the pool between runs of a second.
struct saved_pool {
    s32 n = -1;
#define STATE_POOL(type, name) std::vector<type> name;
#include "state.def"
    s32 kills = 0, czas = 0;
};
saved_pool saved;

void setup_once()
{
    static bool done = false;
    if (done) return;
    done = true;
    std::string why;
    if (!sim_setup(HOPLARK_DAT, &why) || !popups_create()) {
        std::fprintf(stderr, "bench setup failed: %s\n", why.c_str());
        std::exit(1);
    }
    ran_seed(3);
    compose_background();
}

void restore_pool()
{
    for (s32 i = 1; i <= saved.n; i++) {
#define STATE_POOL(type, name) name[i] = saved.name[i];
#include "state.def"
    }
}

// A crowd of n activated enemies with player 1 (and in a two-player match player 2) in the
// air at (x, y), rising.
void crowd(s32 n, int players, s32 x, s32 y)
{
    setup_once();
    vclock::reset();
    if (saved.n != n) {
        ref_crowd(n, 42);
        saved.n = n;
#define STATE_POOL(type, name) saved.name.assign(name, name + n + 1);
#include "state.def"
        saved.kills = kills;
        saved.czas = czas;
    } else {
        match_reset();
        restore_pool();
        ktory = n;
        kills = saved.kills;
        czas = saved.czas;
    }
    zep_index_reset();
    player_1 = players == 1 ? 1 : 0;
    tav_x = x;
    tav_y = y;
    fen_x = x + 200;
    fen_y = y;
    gora = gora_fen = 1;
    skocz_y = skocz_y_fen = 10;
    for (int i = 1; i <= 3; i++) {
        chmur_x[i] = 100 * i;
        chmur_y[i] = 20 * i;
    }
}

template <bool REF> void pass_p1_air(benchmark::State &st)
{
    crowd(s32(st.range(0)), 1, 300, 150);
    for (auto _ : st) {
        tav_zyje = 1; // an enemy of the crowd may touch it: it stays in play all the same
        REF ? ref_kolizje_tavek() : kolizje_tavek();
    }
}

template <bool REF> void pass_p1_ground(benchmark::State &st)
{
    // Feet on the enemies' heads: the height at which it stomps enemies on the ground.
    crowd(s32(st.range(0)), 1, 300, GROUND_Y - SPRITE);
    for (auto _ : st) {
        tav_zyje = 1; // a pass at this height may meet an enemy that kills
        REF ? ref_kolizje_tavek() : kolizje_tavek();
    }
}

template <bool REF> void pass_p2_air(benchmark::State &st)
{
    crowd(s32(st.range(0)), 2, 100, 150);
    for (auto _ : st) {
        fen_zyje = 1;
        REF ? ref_kolizje_fenlo() : kolizje_fenlo();
    }
}

template <bool REF> void walk(benchmark::State &st)
{
    crowd(s32(st.range(0)), 1, 300, 150);
    for (auto _ : st) {
        tav_y = 150; // keep the character in the air, in play
        tav_zyje = 1;
        REF ? ref_go_zepka() : go_zepka();
    }
}

// A frame after the crowd has moved. Before every frame (not timed) the crowd is laid out
// afresh and walks one tick or two, in turn, so that every frame finds it moved and the
// crowd stays as a match leaves it (left walking, the falling enemies would all land).
template <bool REF> void frame(benchmark::State &st)
{
    int k = 0;
    for (auto _ : st) {
        st.PauseTiming();
        crowd(s32(st.range(0)), 1, 300, -300); // out of the crowd's reach while it moves
        for (int t = 0; t <= k % 2; t++) REF ? ref_go_zepka() : go_zepka();
        k++;
        tav_y = 150;
        tav_zyje = 1;
        st.ResumeTiming();
        REF ? ref_play_frame() : play_frame();
    }
}

// One second of play: the ten callbacks at their rates on the virtual clock, and a frame
// every 1/60 s. Player 1 jumps through the crowd and is kept in play whatever touches it.
template <bool REF> void second(benchmark::State &st)
{
    const s32 n = s32(st.range(0));
    for (auto _ : st) {
        st.PauseTiming();
        crowd(n, 1, 300, 150);
        skocz_y = 0;
        sys_install_int(REF ? ref_tavek_go : tavek_go, CONTROL_PERIOD);
        sys_install_int(REF ? ref_tav_jump : tav_jump, jump_period(0));
        timers_play_start();
        if (REF) {
            // The reference walk tick takes the game's slot, so the calls keep their order.
            sys_remove_int(go_zepka);
            sys_install_int(ref_go_zepka, WALK_PERIOD);
        }
        vclock::set_call_hook([](timer_proc) { tav_zyje = 1; });
        st.ResumeTiming();
        for (int k = 1; k <= 60; k++) {
            vclock::advance_to(k * vclock::HZ / 60);
            REF ? ref_play_frame() : play_frame();
        }
    }
    vclock::set_call_hook({});
}

void sizes(benchmark::internal::Benchmark *b)
{
    for (int n : {10, 100, 1000, 10000, 100000}) b->Arg(n);
}

} // namespace

BENCHMARK(pass_p1_air<true>)->Name("ref/pass_p1_air")->Apply(sizes);
BENCHMARK(pass_p1_air<false>)->Name("game/pass_p1_air")->Apply(sizes);
BENCHMARK(pass_p1_ground<true>)->Name("ref/pass_p1_ground")->Apply(sizes);
BENCHMARK(pass_p1_ground<false>)->Name("game/pass_p1_ground")->Apply(sizes);
BENCHMARK(pass_p2_air<true>)->Name("ref/pass_p2_air")->Apply(sizes);
BENCHMARK(pass_p2_air<false>)->Name("game/pass_p2_air")->Apply(sizes);
BENCHMARK(walk<true>)->Name("ref/walk")->Apply(sizes);
BENCHMARK(walk<false>)->Name("game/walk")->Apply(sizes);
BENCHMARK(frame<true>)->Name("ref/frame")->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(frame<false>)->Name("game/frame")->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(second<true>)->Name("ref/second")->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(second<false>)->Name("game/second")->Apply(sizes)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
