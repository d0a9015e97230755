// measure_report.cpp: hoplark-measure's report: a table of every phase's figures, then
// the same figures as one line of JSON.
#include "measure.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace measure
{

namespace
{

// A null pointer and an empty string both come out as "none", so the report never hands a null to
// a string. The result is either the argument itself or a literal; nothing is allocated.
const char *driver_name(const char *n)
{
    return n && *n ? n : "none";
}

// JSON has no spelling for NaN or infinity, so a ratio that could not be formed becomes null and
// the line stays parseable. Other values keep six significant digits: 1234567 turns into
// 1.23457e+06, which is still a valid JSON number.
std::string json_number(double v)
{
    if (!std::isfinite(v)) return "null";
    char b[64];
    snprintf(b, sizeof b, "%.6g", v);
    return b;
}

} // namespace

// Needs at least one start-up time, because the results of max_element and min_element are
// dereferenced below. Both JSON fragments, js and jc, are gathered while their tables print, then
// joined into the last line.
void report(const options &o, const figures &f)
{
    const std::vector<double> &startup = f.startup;
    const std::vector<crowd_figures> &crowds = f.crowds;
    const rate_run &rates = f.rates;
    const std::vector<scale_figures> &scales = f.scales;
    const std::vector<cpu_figures> &cpu = f.cpu;
    const int server = int(f.server);
    // Allegro leaves a driver pointer null while no such driver is installed, hence the test
    // before each member is read.
    const std::string gfx = driver_name(gfx_driver ? gfx_driver->name : nullptr);
    const std::string gfx_desc = driver_name(gfx_driver ? gfx_driver->desc : nullptr);
    const std::string digi = driver_name(digi_driver ? digi_driver->name : nullptr);
    const std::string midi = driver_name(midi_driver ? midi_driver->name : nullptr);

    const double su_med = median(startup), su_p90 = quantile(startup, 0.9);
    const double su_max = *std::max_element(startup.begin(), startup.end());
    const double su_min = *std::min_element(startup.begin(), startup.end());

    printf("Hoplark measurements, display %s (desktop colour depth %d), graphics \"%s\"\n"
           "(%s), sound \"%s\" / \"%s\"\n\n",
           getenv("DISPLAY") ? getenv("DISPLAY") : "?", desktop_color_depth(), gfx.c_str(),
           gfx_desc.c_str(), digi.c_str(), midi.c_str());

    // A limit of 0 means the loops ran flat out, and then this line is left out.
    if (o.max_fps)
        printf("Frame limit %d frames a second in every phase but the CPU phase\n\n", o.max_fps);
    printf("Start-up: exec to the first menu frame on the X server, %d runs\n", o.startup_runs);
    printf("  median %.1f ms   p90 %.1f ms   max %.1f ms   min %.1f ms\n", su_med, su_p90, su_max,
           su_min);
    printf("  every run in order (ms):");
    // The vector is const here, so taking the median and p90 has not reordered it: the values
    // appear in the order the runs were made.
    for (double v : startup) printf(" %.0f", v);
    printf("\n\n");

    printf("Frames a second: %.1f s phases, copy of the unchanged buffer (blit) and the play\n"
           "loop with one player kept alive (play), alternated %d times\n",
           o.seconds, o.rounds);
    printf("  %7s %5s %10s %10s %9s %17s %9s %14s\n", "crowd", "round", "blit fps", "play fps",
           "play/blit", "enemies start/end", "touched", "play frames");
    for (const crowd_figures &c : crowds) {
        for (size_t r = 0; r < c.rounds.size(); r++) {
            // blit, play and rounds run in parallel: measure_crowd adds one element to each per
            // round, so the single index r is good for all three.
            const play_figures &p = c.rounds[r];
            // Room for two 32-bit numbers of up to 11 characters each, the slash and the
            // terminator, 24 in all.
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
        // The ratio is that of the two medians, not the median of the round ratios above. With
        // blit 100, 200, 400 and play 90, 100, 300 the rounds give 0.9, 0.5 and 0.75, yet this
        // column shows 100 / 200 = 0.5. The control rate pools all rounds instead: 1198 calls in 6
        // s of play print as 199.7.
        printf("  %7d %18.0f %18.0f %9.3f %22.1f\n", int(c.crowd), median(c.blit), median(c.play),
               median(c.play) / median(c.blit), double(c.control_calls) / c.play_seconds);
    }

    const std::string drawing =
        o.max_fps ? "at most " + std::to_string(o.max_fps) + " frames a second" : "flat out";
    printf("\nTimer callbacks: %.1f s of play at %d enemies, the play loop drawing %s\n"
           "(%.0f frames a second, enemies %d/%d, player touched before %" PRId64 " frames)\n",
           o.rate_seconds, int(o.rate_crowd), drawing.c_str(), rates.play.fps,
           int(rates.play.ktory_start), int(rates.play.ktory_end), rates.play.touched);
    printf("  %-10s %8s %10s %6s %6s %11s %9s %9s %9s %9s\n", "callback", "period", "nominal/s",
           "calls", "first", "measured/s", "deviation", "mean gap", "p99 gap", "max gap");
    for (const rate_figures &r : rates.ticks) {
        // rate_of fills in the rate and gaps only when two or more calls remain after the first
        // pass. Three calls with one skipped leave one gap, which is enough; two calls with one
        // skipped end up here.
        if (!r.measured) {
            printf("  %-10s %8ld %10.4f %6zu %6zu   too few calls to measure\n", r.name, r.period,
                   r.nominal, r.calls, r.skipped);
            continue;
        }
        // The deviation is signed: 190 calls a second against a nominal 200 reads -5.000%. After
        // an overflow the figures cover just the calls that were recorded before the array filled
        // up.
        printf("  %-10s %8ld %10.4f %6zu %6zu %11.4f %8.3f%% %7.3fms %7.3fms %7.3fms%s\n", r.name,
               r.period, r.nominal, r.calls, r.skipped, r.rate, r.deviation, r.mean_ms, r.p99_ms,
               r.max_ms, r.overflow ? "  (stamps overflowed)" : "");
    }
    printf("  (first: calls of the first timer pass after the install, which comes early and\n"
           "  catches up; the rate and gaps are measured from the next call on)\n");

    // The copy at scale k writes k^2 times the pixels of the copy at scale 1; "per k^2" is
    // its time a frame over k^2 times that of scale 1 (1.0: exactly linear in the pixels).
    double unscaled_ms = 0;
    // Found in a pass of its own, since scale 1 may stand anywhere in the list. Without a measured
    // scale 1 the value stays 0, which the loop below takes as "no reference".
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
        // A scale whose window could not be had has empty vectors, so it must leave before any
        // median is taken. It still gets a JSON entry, which tells a scale that failed from one
        // not asked for.
        if (!f.in_force) {
            printf("  %5d %11s   no window this large on this X screen\n", k, win);
            js += std::string(js.empty() ? "" : ",") + "{\"scale\":" + std::to_string(k) +
                  ",\"in_force\":false}";
            continue;
        }
        const double fps = median(f.c.blit), play = median(f.c.play), ms = 1000 / fps;
        // At scale 2 and 500 frames a second a frame takes 2 ms for 1,228,800 pixels, about 1.628
        // ns each. If scale 1 took 0.4 ms, per_k2 is 2 / (0.4 * 4) = 1.25, a quarter dearer than
        // linear. With no reference it is NAN, and null in the JSON.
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

    printf("\nProcessor time a second of play, this program (every thread) and the X server\n"
           "(process %d), in %% of one core, %.1f s phases of the play loop, flat out, at\n"
           "%d frames a second and at the game's default limit (display: the window's\n"
           "monitor's refresh rate, 60 where it tells none) in turn, %d rounds; medians\n",
           int(server), o.seconds, o.cpu_fps, o.rounds);
    printf("  %5s %7s %13s %10s %10s %10s %10s\n", "scale", "crowd", "limit", "fps", "game %",
           "X server %", "together %");
    std::string jc;
    for (const cpu_figures &f : cpu) {
        char display[32];
        // Four significant digits keep the label within its 13-character column: 59.951 gives
        // "display 59.95".
        snprintf(display, sizeof display, "display %.4g", f.display_hz);
        // The display flag is tested first, so such a row is labelled by the refresh rate whatever
        // max_fps holds; "none" is left for the flat-out rows.
        const std::string limit = f.display   ? display
                                  : f.max_fps ? std::to_string(f.max_fps)
                                              : "none";
        // Unlike a missing scale above, a row skipped here adds nothing to the JSON, so entries of
        // the cpu array have to be matched by their scale, crowd and limit, not by position.
        if (!f.in_force) {
            printf("  %5d %7d %13s   no window this large on this X screen\n", f.scale,
                   int(f.crowd), limit.c_str());
            continue;
        }
        // The samples are fractions of one core, so 0.35 prints as 35.0, and a program with
        // several busy threads can pass 100. "Together" adds the two medians; it is not the median
        // of each round's sum.
        const double fps = median(f.fps), game = median(f.game) * 100;
        const double srv = median(f.server) * 100;
        printf("  %5d %7d %13s %10.1f %10.1f %10.1f %10.1f\n", f.scale, int(f.crowd), limit.c_str(),
               fps, game, srv, game + srv);
        jc += std::string(jc.empty() ? "" : ",") + "{\"scale\":" + std::to_string(f.scale) +
              ",\"crowd\":" + std::to_string(f.crowd) +
              ",\"max_fps\":" + std::to_string(f.max_fps) +
              ",\"display\":" + (f.display ? "true" : "false") +
              ",\"display_hz\":" + json_number(f.display_hz) + ",\"fps\":" + json_number(fps) +
              ",\"game_cpu_pct\":" + json_number(game) + ",\"server_cpu_pct\":" + json_number(srv) +
              "}";
    }

    // One line of JSON with the same figures.
    std::string j = "{\"startup_ms\":{\"runs\":" + std::to_string(o.startup_runs) +
                    ",\"median\":" + json_number(su_med) + ",\"p90\":" + json_number(su_p90) +
                    ",\"max\":" + json_number(su_max) + ",\"min\":" + json_number(su_min) +
                    "},\"max_fps\":" + std::to_string(o.max_fps) + ",\"fps\":[";
    // Only the medians and the pooled control rate go into the JSON; the single rounds, with their
    // touched counts and early ends, are in the table alone.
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
        // The name becomes a key without escaping, which holds because measure_rates passes plain
        // identifiers. An unmeasured tick gives null rather than 0, so that it cannot be read as a
        // callback that stood still.
        j += std::string(",\"") + r.name + "\":{\"calls\":" + std::to_string(r.calls) +
             ",\"first_pass_calls\":" + std::to_string(r.skipped) +
             ",\"nominal_hz\":" + json_number(r.nominal) +
             ",\"rate_hz\":" + (!r.measured ? "null" : json_number(r.rate)) +
             ",\"deviation_pct\":" + (!r.measured ? "null" : json_number(r.deviation)) +
             ",\"p99_interval_ms\":" + (!r.measured ? "null" : json_number(r.p99_ms)) + "}";
    }
    j += "},\"scales\":[" + js + "],\"cpu\":[" + jc + "]}";
    printf("\n%s\n", j.c_str());
    // Pushes the report out before main goes on to its verdict, which it may write to stderr; a
    // redirected stdout would otherwise hold the text back in its buffer.
    fflush(stdout);
}

} // namespace measure
