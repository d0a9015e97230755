// measure_rates.cpp: the callback phase: the control, walk and time ticks replaced by
// counting ones at the same periods while the play loop draws, and their real rates.
#include "measure.h"
#include "platform.h"

#include <algorithm>
#include <atomic>

namespace measure
{

namespace
{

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

} // namespace

// The play loop flat out with the three ticks replaced by counting ones at the same
// periods. Nothing else installs or removes them by pointer while the player lives.
rate_run measure_rates(const options &o)
{
    const double slack = 1.5;
    control_stamps.prepare(size_t(o.rate_seconds * 200 * slack) + 1000);
    walk_stamps.prepare(size_t(o.rate_seconds * 100 * slack) + 1000);
    time_stamps.prepare(size_t(o.rate_seconds * 0.5 * slack) + 1000);

    rate_run run;
    play_match(o.rate_crowd, 7, count_tavek_go, [&] {
        sys_remove_int(go_zepka);
        sys_install_int(count_go_zepka, WALK_PERIOD);
        sys_remove_int(czas_dodaj);
        sys_install_int(count_czas_dodaj, TIME_PERIOD);

        run.play = play_loop(o.rate_seconds);

        sys_remove_int(count_czas_dodaj);
        sys_remove_int(count_go_zepka);
    });

    run.ticks.push_back(rate_of("tavek_go", CONTROL_PERIOD, control_stamps));
    run.ticks.push_back(rate_of("go_zepka", WALK_PERIOD, walk_stamps));
    run.ticks.push_back(rate_of("czas_dodaj", TIME_PERIOD, time_stamps));
    return run;
}

} // namespace measure
