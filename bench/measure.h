// measure.h: what the phases of hoplark-measure share: the options, the clock, the play
// loop the phases drive and the figures each phase hands to the report.
//
//   measure_main.cpp      the order of the phases, and whether the figures are sound
//   measure_options.cpp   the command line
//   measure_startup.cpp   start-up time, in child processes
//   measure_play.cpp      the play loop and the copy to the screen, by crowd and by scale
//   measure_rates.cpp     the timer callbacks' real rates while the play loop draws
//   measure_cpu.cpp       processor time of the game and the X server at a frame limit
//   measure_report.cpp    the table and the line of JSON
#pragma once

#include "game.h"
#include "platform.h"

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace measure
{

inline int64_t now_ns()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

inline double seconds_since(int64_t t0)
{
    return double(now_ns() - t0) / 1e9;
}

// Waits until the X server has carried out every request the program made so far: a
// frame copied to the screen is then in the server's frame buffer.
void x_sync();

// The value at fraction q of the sorted values (nearest rank), and the median.
double quantile(std::vector<double> v, double q);
double median(const std::vector<double> &v);

// ---- the command line (measure_options.cpp) ----------------------------------------------

struct options {
    double seconds = 5;
    int rounds = 3;
    std::vector<s32> crowds{1000, 100, 100000};
    double rate_seconds = 20;
    s32 rate_crowd = 1000;
    int startup_runs = 15;
    std::vector<int> scales{1, 2, 3};
    int screen_depth = 0; // 0: as the game chooses
    int max_fps = 0;      // the frame limit of the frame-rate, callback and scale phases
    int cpu_fps = 60;     // the CPU phase's frame limit
    std::vector<s32> cpu_crowds{1000, 100000};
    std::vector<int> cpu_scales{1, 2};
};

// The options, or a usage message and exit status 2.
options parse(int argc, char **argv);

// ---- start-up (measure_startup.cpp) ------------------------------------------------------

int startup_child(const char *t0_arg);
double startup_run();

// ---- the play loop (measure_play.cpp) ----------------------------------------------------

struct play_figures {
    double fps = 0;
    int64_t frames = 0;
    s32 ktory_start = 0, ktory_end = 0;
    int64_t touched = 0; // frames before which the player had been found dead
    bool ended = false;  // the play loop's own test ended play
};

void keep_alive_tavek_go();
// A one-player match of n enemies with control as its control tick, measure as its play loop.
void play_match(s32 n, uint32_t seed, timer_proc control, const std::function<void()> &measure);
play_figures play_loop(double seconds);

struct crowd_figures {
    s32 crowd = 0;
    std::vector<double> blit, play;
    std::vector<play_figures> rounds;
    int64_t control_calls = 0;
    double play_seconds = 0;
};

crowd_figures measure_crowd(const options &o, s32 n);

struct scale_figures {
    int scale = 1;
    bool in_force = false; // the window could be opened at this scale
    crowd_figures c;
};

std::vector<scale_figures> measure_scales(const options &o);

// ---- the timer callbacks (measure_rates.cpp) ---------------------------------------------

struct rate_figures {
    const char *name = "";
    long period = 0;
    double nominal = 0; // calls a second at the exact period
    size_t calls = 0;   // every call
    size_t skipped = 0; // calls of the first pass, left out of the figures below
    bool measured = false;
    double rate = 0, deviation = 0;
    double mean_ms = 0, p99_ms = 0, max_ms = 0;
    bool overflow = false;
};

struct rate_run {
    std::vector<rate_figures> ticks;
    play_figures play;
};

rate_run measure_rates(const options &o);

// ---- processor time (measure_cpu.cpp) ----------------------------------------------------

// The X server's process, or 0 when it cannot be told.
pid_t x_server_pid();

struct cpu_figures {
    int scale = 1;
    s32 crowd = 0;
    int max_fps = 0;       // 0: flat out; the display's rate, rounded, in a display row
    bool display = false;  // the game's default limit: the display's rate
    double display_hz = 0; // that rate as the frame limit took it
    bool in_force = false;
    std::vector<double> fps, game, server; // per round; processor seconds a second
    std::vector<play_figures> rounds;
};

std::vector<cpu_figures> measure_cpu(const options &o, pid_t server);

// ---- the report (measure_report.cpp) -----------------------------------------------------

struct figures {
    std::vector<double> startup; // ms, every run in order
    pid_t server = 0;
    std::vector<crowd_figures> crowds;
    rate_run rates;
    std::vector<scale_figures> scales;
    std::vector<cpu_figures> cpu;
};

// Prints the table, then the same figures as one line of JSON, on stdout.
void report(const options &o, const figures &f);

} // namespace measure
