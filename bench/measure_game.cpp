// measure_game.cpp: figures of the real game in a real X window, with Allegro's own timer
// thread: how long start-up takes to the first menu frame, how many frames a second the
// play loop draws against a plain copy of the buffer to the screen, and how often the
// control, walk and time ticks really run while the play loop draws flat out, and what
// the copy to the display costs at each whole scale of the window.
//
//   hoplark-measure [--seconds S] [--rounds R] [--crowds N,N,...] [--rate-seconds S]
//                   [--rate-crowd N] [--startup-runs K] [--scales K,K,...]
//                   [--screen-depth 16|32]
//
// Everything but the scale phase runs in a 640 x 480 window (scale 1). The scale phase
// needs an X screen at least 640k x 480k for the largest scale k. --screen-depth 16 opens
// every window at 16 bits a pixel, as the game did before it chose the desktop's depth.
//
// Prints a table, then the same figures as one line of JSON. Needs an X display.
#include "platform.h"
#include "crowd.h"
#include "crowd_index.h"
#include "display.h"
#include "game.h"
#include "startup.h"

#include <xalleg.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace
{

int64_t now_ns()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

double seconds_since(int64_t t0)
{
    return double(now_ns() - t0) / 1e9;
}

// Waits until the X server has carried out every request the program made so far: a
// frame copied to the screen is then in the server's frame buffer.
void x_sync()
{
    XLOCK();
    XSync(_xwin.display, False);
    XUNLOCK();
}

struct options {
    double seconds = 5;
    int rounds = 3;
    std::vector<s32> crowds{1000, 100, 100000};
    double rate_seconds = 20;
    s32 rate_crowd = 1000;
    int startup_runs = 15;
    std::vector<int> scales{1, 2, 3};
    int screen_depth = 0; // 0: as the game chooses
};

constexpr const char *USAGE =
    "usage: hoplark-measure [--seconds S] [--rounds R] [--crowds N,N,...]\n"
    "                       [--rate-seconds S] [--rate-crowd N] [--startup-runs K]\n"
    "                       [--scales K,K,...] [--screen-depth 16|32]\n";

[[noreturn]] void usage(const char *why)
{
    fprintf(stderr, "hoplark-measure: %s\n%s", why, USAGE);
    exit(2);
}

double number_arg(const char *s, double lo, double hi)
{
    char *end = nullptr;
    errno = 0;
    const double v = strtod(s, &end);
    if (errno != 0 || end == s || *end != '\0' || !(v >= lo && v <= hi))
        usage((std::string("bad number: ") + s).c_str());
    return v;
}

std::vector<double> number_list(const std::string &list, double lo, double hi)
{
    std::vector<double> v;
    for (size_t p = 0; p <= list.size();) {
        size_t q = list.find(',', p);
        if (q == std::string::npos) q = list.size();
        v.push_back(number_arg(list.substr(p, q - p).c_str(), lo, hi));
        p = q + 1;
    }
    return v;
}

options parse(int argc, char **argv)
{
    options o;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "--help") {
            fputs(USAGE, stdout);
            exit(0);
        }
        if (i + 1 >= argc) usage(("missing value after " + a).c_str());
        const char *v = argv[++i];
        if (a == "--seconds") {
            o.seconds = number_arg(v, 0.01, 3600);
        } else if (a == "--rounds") {
            o.rounds = int(number_arg(v, 1, 100));
        } else if (a == "--rate-seconds") {
            o.rate_seconds = number_arg(v, 0.1, 3600);
        } else if (a == "--rate-crowd") {
            o.rate_crowd = s32(number_arg(v, 1, zep_ile));
        } else if (a == "--startup-runs") {
            o.startup_runs = int(number_arg(v, 1, 1000));
        } else if (a == "--crowds") {
            o.crowds.clear();
            for (double n : number_list(v, 1, zep_ile)) o.crowds.push_back(s32(n));
        } else if (a == "--screen-depth") {
            o.screen_depth = int(number_arg(v, 16, 32));
            if (o.screen_depth != 16 && o.screen_depth != 32) usage("the screen depth is 16 or 32");
        } else if (a == "--scales") {
            o.scales.clear();
            for (double k : number_list(v, 1, DISPLAY_MAX_SCALE)) o.scales.push_back(int(k));
        } else {
            usage(("unknown option " + a).c_str());
        }
    }
    return o;
}

// The value at fraction q of the sorted values (nearest rank).
double quantile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    size_t rank = size_t(std::ceil(q * double(v.size())));
    return v[rank == 0 ? 0 : std::min(rank, v.size()) - 1];
}

// ---- start-up ---------------------------------------------------------------------------

// The child of one start-up run, exec'd with the CLOCK_MONOTONIC time taken just before
// the exec: the game's start-up, the top of the first match and one menu pass, which
// draws the menu and copies it to the screen. Writes the nanoseconds from exec to the
// frame being on the X server to stdout.
int startup_child(const char *t0_arg)
{
    const int64_t t0 = strtoll(t0_arg, nullptr, 10);
    game_init(1);
    if (!match_begin()) game_fail("out of memory for the score popups");
    if (menu_pass() != MENU_GOING) game_fail("the first menu pass did not draw the menu");
    x_sync();
    const int64_t t1 = now_ns();
    printf("%" PRId64 "\n", t1 - t0);
    fflush(stdout);
    return 0;
}

// One start-up run: fork, take the time, exec this program in child mode with its stderr
// discarded (the sound system may complain there when there is no sound card); returns
// exec to first frame in milliseconds.
double startup_run()
{
    int fd[2];
    if (pipe(fd) != 0) game_fail("measure: pipe failed");
    const pid_t pid = fork();
    if (pid < 0) game_fail("measure: fork failed");
    if (pid == 0) {
        dup2(fd[1], 1);
        close(fd[0]);
        close(fd[1]);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 2);
        char t0[32];
        snprintf(t0, sizeof t0, "%" PRId64, now_ns());
        char name[] = "hoplark-measure", mode[] = "--startup-child";
        char *args[] = {name, mode, t0, nullptr};
        execv("/proc/self/exe", args);
        _exit(127);
    }
    close(fd[1]);
    std::string out;
    char b[64];
    ssize_t got;
    while ((got = read(fd[0], b, sizeof b)) > 0 || (got < 0 && errno == EINTR))
        if (got > 0) out.append(b, size_t(got));
    close(fd[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || out.empty())
        game_fail("measure: a start-up run failed (status " + std::to_string(status) + ")");
    return double(strtoll(out.c_str(), nullptr, 10)) / 1e6;
}

// ---- the play loop and the timer callbacks -------------------------------------------------

std::atomic<int64_t> control_calls{0};

// Player control tick kept alive. Called by the timer thread 200 times a second during
// the frame-rate phases, instead of tavek_go itself: the measuring player stands in the
// crowd and is touched again and again, and the real tick would remove itself the next
// time it found the player dead; writing tav_zyje first keeps it installed, and the main
// thread revives the player before every frame too.
void keep_alive_tavek_go()
{
    control_calls.fetch_add(1, std::memory_order_relaxed);
    tav_zyje = 1;
    tavek_go();
}

// Call times of one callback, in arrays allocated before it is installed: written only by
// the timer thread, read by the main thread once the callback is removed.
struct stamps {
    std::vector<int64_t> t;
    std::atomic<size_t> n{0};
    std::atomic<bool> overflow{false};

    void prepare(size_t capacity)
    {
        t.assign(capacity, 0);
        n.store(0, std::memory_order_relaxed);
        overflow.store(false, std::memory_order_relaxed);
    }
    void stamp()
    {
        const size_t i = n.load(std::memory_order_relaxed);
        if (i >= t.size()) {
            overflow.store(true, std::memory_order_relaxed);
            return;
        }
        t[i] = now_ns();
        n.store(i + 1, std::memory_order_release);
    }
};
stamps control_stamps, walk_stamps, time_stamps;

// Counting control tick. Called by the timer thread every 5965 units (200 a second) in
// the rate phase: records the time, keeps the player alive as keep_alive_tavek_go does,
// and runs the real tick.
void count_tavek_go()
{
    control_stamps.stamp();
    tav_zyje = 1;
    tavek_go();
}

// Counting walk tick. Called by the timer thread 100 times a second in the rate phase.
void count_go_zepka()
{
    walk_stamps.stamp();
    go_zepka();
}

// Counting time tick. Called by the timer thread every 2 seconds in the rate phase.
void count_czas_dodaj()
{
    time_stamps.stamp();
    czas_dodaj();
}

// A one-player match with n enemies activated, started with control as its control tick,
// as the menu's "1 Player" and the play start do it. The bonus points keep the coins far
// above the coin rule's limit, so that only the end of a phase ends play.
void begin_play(s32 n, uint32_t seed, timer_proc control)
{
    if (!match_begin()) game_fail("out of memory for the score popups");
    ref_crowd(n, seed);
    zep_index_reset();
    bonus_points = 1 << 24;
    player_1 = 1;
    menu_poziom = 0;
    sys_install_int(control, CONTROL_PERIOD);
    play_start();
}

// The end of play, the control tick first as the game does it (it re-installs the jump
// tick on every call).
void finish_play(timer_proc control)
{
    sys_remove_int(control);
    play_end();
}

struct play_figures {
    double fps = 0;
    int64_t frames = 0;
    s32 ktory_start = 0, ktory_end = 0;
    int64_t touched = 0; // frames before which the player had been found dead
    bool ended = false;  // the play loop's own test ended play
};

// The play loop as the game runs it, for the given time, the player revived before every
// frame. The time includes the X server catching up with the last frame.
play_figures play_loop(double seconds)
{
    play_figures f;
    f.ktory_start = ktory;
    const int64_t t0 = now_ns();
    const int64_t end = t0 + int64_t(seconds * 1e9);
    for (;;) {
        if (tav_zyje == 0) ++f.touched;
        tav_zyje = 1;
        if (!play_continues()) {
            f.ended = true;
            break;
        }
        play_frame();
        ++f.frames;
        if (now_ns() >= end) break;
    }
    x_sync();
    f.fps = double(f.frames) / seconds_since(t0);
    f.ktory_end = ktory;
    return f;
}

// Copies the unchanged buffer to the screen for the given time; frames a second.
double blit_loop(double seconds)
{
    const int64_t t0 = now_ns();
    const int64_t end = t0 + int64_t(seconds * 1e9);
    int64_t frames = 0;
    do {
        sys_present();
        ++frames;
    } while (now_ns() < end);
    x_sync();
    return double(frames) / seconds_since(t0);
}

struct crowd_figures {
    s32 crowd = 0;
    std::vector<double> blit, play;
    std::vector<play_figures> rounds;
    int64_t control_calls = 0;
    double play_seconds = 0;
};

crowd_figures measure_crowd(const options &o, s32 n)
{
    crowd_figures c;
    c.crowd = n;
    for (int r = 0; r < o.rounds; r++) {
        c.blit.push_back(blit_loop(o.seconds));

        begin_play(n, uint32_t(42 + r), keep_alive_tavek_go);
        // The control tick's first timer pass comes early and catches up (see rate_of):
        // let it pass before counting its calls.
        sys_rest(100);
        const int64_t calls0 = control_calls.load(std::memory_order_relaxed);
        const int64_t t0 = now_ns();
        const play_figures p = play_loop(o.seconds);
        c.play_seconds += seconds_since(t0);
        c.control_calls += control_calls.load(std::memory_order_relaxed) - calls0;
        finish_play(keep_alive_tavek_go);

        c.play.push_back(p.fps);
        c.rounds.push_back(p);
    }
    return c;
}

struct scale_figures {
    int scale = 1;
    bool in_force = false; // the window could be opened at this scale
    crowd_figures c;
};

// The copy to the display at each scale: the window opened again at 640k x 480k, then the
// blit-only and play loops as for the crowds, at the rate phase's crowd. The scales take
// turns round by round, so that a change in the shared machine's load falls on all alike.
std::vector<scale_figures> measure_scales(const options &o)
{
    std::vector<scale_figures> v(o.scales.size());
    options one = o;
    one.rounds = 1;
    for (int r = 0; r < o.rounds; r++)
        for (size_t i = 0; i < o.scales.size(); i++) {
            scale_figures &f = v[i];
            f.scale = o.scales[i];
            if (!display_open(f.scale)) game_fail("measure: no window at all");
            f.in_force = display_scale() == f.scale;
            if (!f.in_force) continue;
            const crowd_figures c = measure_crowd(one, o.rate_crowd);
            f.c.crowd = c.crowd;
            f.c.blit.push_back(c.blit[0]);
            f.c.play.push_back(c.play[0]);
            f.c.rounds.push_back(c.rounds[0]);
        }
    display_open(1);
    return v;
}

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

// A newly installed callback is counted from the timer thread's last pass, made up to
// 27 ms before the install: its first pass comes early, and at 5 ms a period it catches up
// with several calls back to back. The figures start at the first call after that pass
// (the first one at least half a period after the very first call).
rate_figures rate_of(const char *name, long period, stamps &s)
{
    rate_figures r;
    r.name = name;
    r.period = period;
    r.nominal = double(TIMER_HZ) / double(period);
    r.calls = s.n.load(std::memory_order_acquire);
    r.overflow = s.overflow.load(std::memory_order_relaxed);
    if (r.calls == 0) return r;
    const int64_t half_period = int64_t(5e8 * double(period) / double(TIMER_HZ));
    size_t first = 0;
    while (first < r.calls && s.t[first] - s.t[0] < half_period) ++first;
    r.skipped = first;
    if (r.calls - first < 2) return r;
    r.measured = true;
    const double span = double(s.t[r.calls - 1] - s.t[first]) / 1e9;
    r.rate = double(r.calls - 1 - first) / span;
    r.deviation = (r.rate / r.nominal - 1) * 100;
    std::vector<double> gaps;
    for (size_t i = first + 1; i < r.calls; i++) gaps.push_back(double(s.t[i] - s.t[i - 1]) / 1e6);
    r.mean_ms = span * 1000 / double(gaps.size());
    r.p99_ms = quantile(gaps, 0.99);
    r.max_ms = *std::max_element(gaps.begin(), gaps.end());
    return r;
}

struct rate_run {
    std::vector<rate_figures> ticks;
    play_figures play;
};

// The play loop flat out with the three ticks replaced by counting ones at the same
// periods. Nothing else installs or removes them by pointer while the player lives.
rate_run measure_rates(const options &o)
{
    const double slack = 1.5;
    control_stamps.prepare(size_t(o.rate_seconds * 200 * slack) + 1000);
    walk_stamps.prepare(size_t(o.rate_seconds * 100 * slack) + 1000);
    time_stamps.prepare(size_t(o.rate_seconds * 0.5 * slack) + 1000);

    begin_play(o.rate_crowd, 7, count_tavek_go);
    sys_remove_int(go_zepka);
    sys_install_int(count_go_zepka, WALK_PERIOD);
    sys_remove_int(czas_dodaj);
    sys_install_int(count_czas_dodaj, TIME_PERIOD);

    rate_run run;
    run.play = play_loop(o.rate_seconds);

    sys_remove_int(count_czas_dodaj);
    sys_remove_int(count_go_zepka);
    finish_play(count_tavek_go);

    run.ticks.push_back(rate_of("tavek_go", CONTROL_PERIOD, control_stamps));
    run.ticks.push_back(rate_of("go_zepka", WALK_PERIOD, walk_stamps));
    run.ticks.push_back(rate_of("czas_dodaj", TIME_PERIOD, time_stamps));
    return run;
}

// ---- the report -----------------------------------------------------------------------

const char *driver_name(const char *n)
{
    return n && *n ? n : "none";
}

std::string json_number(double v)
{
    if (!std::isfinite(v)) return "null";
    char b[64];
    snprintf(b, sizeof b, "%.6g", v);
    return b;
}

double median(const std::vector<double> &v)
{
    return quantile(v, 0.5);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && strcmp(argv[1], "--startup-child") == 0) return startup_child(argv[2]);
    const options o = parse(argc, argv);

    // Start-up first, while this process has no window and no threads of its own. A desktop
    // always has other clients connected; with none, the X server resets itself each time
    // a run's game leaves, and the next run's connection waits for the reset (~50 ms). One
    // idle connection stands in for the desktop.
    if (o.screen_depth != 0) display_force_depth(o.screen_depth);
    std::vector<double> startup;
    Display *desktop = XOpenDisplay(nullptr);
    for (int i = 0; i < o.startup_runs; i++) startup.push_back(startup_run());
    if (desktop) XCloseDisplay(desktop);

    game_init(1);
    const std::string gfx = driver_name(gfx_driver ? gfx_driver->name : nullptr);
    const std::string gfx_desc = driver_name(gfx_driver ? gfx_driver->desc : nullptr);
    const std::string digi = driver_name(digi_driver ? digi_driver->name : nullptr);
    const std::string midi = driver_name(midi_driver ? midi_driver->name : nullptr);

    std::vector<crowd_figures> crowds;
    for (s32 n : o.crowds) crowds.push_back(measure_crowd(o, n));
    const rate_run rates = measure_rates(o);
    const std::vector<scale_figures> scales = measure_scales(o);

    const double su_med = median(startup), su_p90 = quantile(startup, 0.9);
    const double su_max = *std::max_element(startup.begin(), startup.end());
    const double su_min = *std::min_element(startup.begin(), startup.end());

    printf("Hoplark measurements, display %s (desktop colour depth %d), graphics \"%s\"\n"
           "(%s), sound \"%s\" / \"%s\"\n\n",
           getenv("DISPLAY") ? getenv("DISPLAY") : "?", desktop_color_depth(), gfx.c_str(),
           gfx_desc.c_str(), digi.c_str(), midi.c_str());

    printf("Start-up: exec to the first menu frame on the X server, %d runs\n", o.startup_runs);
    printf("  median %.1f ms   p90 %.1f ms   max %.1f ms   min %.1f ms\n", su_med, su_p90, su_max,
           su_min);
    printf("  every run in order (ms):");
    for (double v : startup) printf(" %.0f", v);
    printf("\n\n");

    printf("Frames a second: %.1f s phases, copy of the unchanged buffer (blit) and the play\n"
           "loop with one player kept alive (play), alternated %d times\n",
           o.seconds, o.rounds);
    printf("  %7s %5s %10s %10s %9s %17s %9s %14s\n", "crowd", "round", "blit fps", "play fps",
           "play/blit", "enemies start/end", "touched", "play frames");
    for (const crowd_figures &c : crowds) {
        for (size_t r = 0; r < c.rounds.size(); r++) {
            const play_figures &p = c.rounds[r];
            char en[32];
            snprintf(en, sizeof en, "%d/%d", int(p.ktory_start), int(p.ktory_end));
            printf("  %7d %5zu %10.0f %10.0f %9.3f %17s %9" PRId64 " %14" PRId64 "%s\n",
                   int(c.crowd), r + 1, c.blit[r], c.play[r], c.play[r] / c.blit[r], en, p.touched,
                   p.frames, p.ended ? "  ENDED EARLY" : "");
        }
    }
    printf("\n  %7s %18s %18s %9s %22s\n", "crowd", "blit fps (median)", "play fps (median)",
           "play/blit", "control ticks a second");
    for (const crowd_figures &c : crowds) {
        printf("  %7d %18.0f %18.0f %9.3f %22.1f\n", int(c.crowd), median(c.blit), median(c.play),
               median(c.play) / median(c.blit), double(c.control_calls) / c.play_seconds);
    }

    printf("\nTimer callbacks: %.1f s of play at %d enemies, the play loop drawing flat out\n"
           "(%.0f frames a second, enemies %d/%d, player touched before %" PRId64 " frames)\n",
           o.rate_seconds, int(o.rate_crowd), rates.play.fps, int(rates.play.ktory_start),
           int(rates.play.ktory_end), rates.play.touched);
    printf("  %-10s %8s %10s %6s %6s %11s %9s %9s %9s %9s\n", "callback", "period", "nominal/s",
           "calls", "first", "measured/s", "deviation", "mean gap", "p99 gap", "max gap");
    for (const rate_figures &r : rates.ticks) {
        if (!r.measured) {
            printf("  %-10s %8ld %10.4f %6zu %6zu   too few calls to measure\n", r.name, r.period,
                   r.nominal, r.calls, r.skipped);
            continue;
        }
        printf("  %-10s %8ld %10.4f %6zu %6zu %11.4f %8.3f%% %7.3fms %7.3fms %7.3fms%s\n", r.name,
               r.period, r.nominal, r.calls, r.skipped, r.rate, r.deviation, r.mean_ms, r.p99_ms,
               r.max_ms, r.overflow ? "  (stamps overflowed)" : "");
    }
    printf("  (first: calls of the first timer pass after the install, which comes early and\n"
           "  catches up; the rate and gaps are measured from the next call on)\n");

    // The copy at scale k writes k^2 times the pixels of the copy at scale 1; "per k^2" is
    // its time a frame over k^2 times that of scale 1 (1.0: exactly linear in the pixels).
    double unscaled_ms = 0;
    for (const scale_figures &f : scales)
        if (f.scale == 1 && f.in_force) unscaled_ms = 1000 / median(f.c.blit);
    printf("\nCopy to the display by scale: window 640k x 480k, %.1f s phases of the blit-only\n"
           "and play loops (crowd %d), the scales in turn, %d rounds; medians\n",
           o.seconds, int(o.rate_crowd), o.rounds);
    printf("  %5s %11s %10s %12s %13s %10s %10s %9s\n", "scale", "window", "blit fps", "ms a frame",
           "ns a pixel", "per k^2", "play fps", "play/blit");
    std::string js;
    for (const scale_figures &f : scales) {
        const int k = f.scale;
        char win[32];
        snprintf(win, sizeof win, "%dx%d", 640 * k, 480 * k);
        if (!f.in_force) {
            printf("  %5d %11s   no window this large on this X screen\n", k, win);
            js += std::string(js.empty() ? "" : ",") + "{\"scale\":" + std::to_string(k) +
                  ",\"in_force\":false}";
            continue;
        }
        const double fps = median(f.c.blit), play = median(f.c.play), ms = 1000 / fps;
        const double ns_px = ms * 1e6 / (640.0 * 480.0 * k * k);
        const double per_k2 = unscaled_ms > 0 ? ms / (unscaled_ms * k * k) : NAN;
        printf("  %5d %11s %10.0f %12.3f %13.3f %10.3f %10.0f %9.3f\n", k, win, fps, ms, ns_px,
               per_k2, play, play / fps);
        js += std::string(js.empty() ? "" : ",") + "{\"scale\":" + std::to_string(k) +
              ",\"in_force\":true,\"blit_fps\":" + json_number(fps) +
              ",\"play_fps\":" + json_number(play) + ",\"blit_ms\":" + json_number(ms) +
              ",\"ns_per_pixel\":" + json_number(ns_px) +
              ",\"over_k2_unscaled\":" + json_number(per_k2) + "}";
    }

    // One line of JSON with the same figures.
    std::string j = "{\"startup_ms\":{\"runs\":" + std::to_string(o.startup_runs) +
                    ",\"median\":" + json_number(su_med) + ",\"p90\":" + json_number(su_p90) +
                    ",\"max\":" + json_number(su_max) + ",\"min\":" + json_number(su_min) +
                    "},\"fps\":[";
    for (size_t i = 0; i < crowds.size(); i++) {
        const crowd_figures &c = crowds[i];
        j += std::string(i ? "," : "") + "{\"crowd\":" + std::to_string(c.crowd) +
             ",\"seconds\":" + json_number(o.seconds) + ",\"rounds\":" + std::to_string(o.rounds) +
             ",\"blit_fps\":" + json_number(median(c.blit)) +
             ",\"play_fps\":" + json_number(median(c.play)) +
             ",\"play_over_blit\":" + json_number(median(c.play) / median(c.blit)) +
             ",\"control_per_s\":" + json_number(double(c.control_calls) / c.play_seconds) + "}";
    }
    j += "],\"rates\":{\"crowd\":" + std::to_string(o.rate_crowd) +
         ",\"seconds\":" + json_number(o.rate_seconds) +
         ",\"play_fps\":" + json_number(rates.play.fps);
    for (const rate_figures &r : rates.ticks) {
        j += std::string(",\"") + r.name + "\":{\"calls\":" + std::to_string(r.calls) +
             ",\"first_pass_calls\":" + std::to_string(r.skipped) +
             ",\"nominal_hz\":" + json_number(r.nominal) +
             ",\"rate_hz\":" + (!r.measured ? "null" : json_number(r.rate)) +
             ",\"deviation_pct\":" + (!r.measured ? "null" : json_number(r.deviation)) +
             ",\"p99_interval_ms\":" + (!r.measured ? "null" : json_number(r.p99_ms)) + "}";
    }
    j += "},\"scales\":[" + js + "]}";
    printf("\n%s\n", j.c_str());
    fflush(stdout);

    // Anything that made the figures unsound fails the run.
    bool sound = true;
    for (const crowd_figures &c : crowds)
        for (const play_figures &p : c.rounds) sound = sound && !p.ended && p.frames > 0;
    sound = sound && !rates.play.ended;
    for (const rate_figures &r : rates.ticks) sound = sound && !r.overflow && r.measured;
    for (const scale_figures &f : scales)
        for (const play_figures &p : f.c.rounds) sound = sound && !p.ended && p.frames > 0;
    if (!sound) fprintf(stderr, "hoplark-measure: play ended early or a tick ran too rarely\n");
    return sound ? 0 : 1;
}
END_OF_MAIN()
