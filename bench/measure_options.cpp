// measure_options.cpp: hoplark-measure's command line, and the order statistics of its
// figures.
#include "measure.h"
#include "display.h"
#include "frame_limit.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace measure
{

namespace
{

constexpr const char *USAGE =
    "usage: hoplark-measure [--seconds S] [--rounds R] [--crowds N,N,...]\n"
    "                       [--rate-seconds S] [--rate-crowd N] [--startup-runs K]\n"
    "                       [--scales K,K,...] [--screen-depth 16|32] [--max-fps N]\n"
    "                       [--cpu-fps N] [--cpu-crowds N,N,...] [--cpu-scales K,K,...]\n";

// Exits with status 2 and never returns, so callers can carry on after a failed check without a
// return of their own.
[[noreturn]] void usage(const char *why)
{
    fprintf(stderr, "hoplark-measure: %s\n%s", why, USAGE);
    exit(2);
}

// Accepts a number only if it fills the whole string and lies within lo to hi, both ends included.
double number_arg(const char *s, double lo, double hi)
{
    char *end = nullptr;
    errno = 0;
    const double v = strtod(s, &end);
    // An empty string leaves end at s, and trailing text leaves it short of the terminator. The
    // range test is negated so that NaN, which fails every comparison, is refused too.
    if (errno != 0 || end == s || *end != '\0' || !(v >= lo && v <= hi))
        usage((std::string("bad number: ") + s).c_str());
    return v;
}

std::vector<double> number_list(const std::string &list, double lo, double hi)
{
    std::vector<double> v;
    // Running while p <= size gives a trailing comma an empty last item, which number_arg refuses.
    // For "8,64", p goes 0, 2, 5 and the loop stops past size 4.
    for (size_t p = 0; p <= list.size();) {
        size_t q = list.find(',', p);
        if (q == std::string::npos) q = list.size();
        v.push_back(number_arg(list.substr(p, q - p).c_str(), lo, hi));
        p = q + 1;
    }
    return v;
}

} // namespace

options parse(int argc, char **argv)
{
    options o;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "--help") {
            fputs(USAGE, stdout);
            exit(0);
        }
        // Every option but --help takes a value, so this check comes before the name is looked at.
        if (i + 1 >= argc) usage(("missing value after " + a).c_str());
        const char *v = argv[++i];
        if (a == "--seconds") {
            o.seconds = number_arg(v, 0.01, 3600);
        } else if (a == "--rounds") {
            // The conversion drops any fraction, so 2.9 becomes 2.
            o.rounds = int(number_arg(v, 1, 100));
        } else if (a == "--rate-seconds") {
            o.rate_seconds = number_arg(v, 0.1, 3600);
        } else if (a == "--rate-crowd") {
            o.rate_crowd = s32(number_arg(v, 1, zep_ile));
        } else if (a == "--startup-runs") {
            o.startup_runs = int(number_arg(v, 1, 1000));
        } else if (a == "--crowds") {
            // The new list replaces what was there, so when the option is repeated the last one
            // wins.
            o.crowds.clear();
            for (double n : number_list(v, 1, zep_ile)) o.crowds.push_back(s32(n));
        } else if (a == "--screen-depth") {
            o.screen_depth = int(number_arg(v, 16, 32));
            // The range check alone would let 24 through.
            if (o.screen_depth != 16 && o.screen_depth != 32) usage("the screen depth is 16 or 32");
        } else if (a == "--max-fps") {
            o.max_fps = int(number_arg(v, FRAME_LIMIT_MIN, FRAME_LIMIT_MAX));
        } else if (a == "--cpu-fps") {
            o.cpu_fps = int(number_arg(v, FRAME_LIMIT_MIN, FRAME_LIMIT_MAX));
        } else if (a == "--cpu-crowds") {
            o.cpu_crowds.clear();
            for (double n : number_list(v, 1, zep_ile)) o.cpu_crowds.push_back(s32(n));
        } else if (a == "--cpu-scales") {
            o.cpu_scales.clear();
            for (double k : number_list(v, 1, DISPLAY_MAX_SCALE)) o.cpu_scales.push_back(int(k));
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
    // v is a copy, so sorting leaves the caller's order alone. It must hold at least one value.
    std::sort(v.begin(), v.end());
    size_t rank = size_t(std::ceil(q * double(v.size())));
    // Ranks count from 1. With four values and q = 0.5 the rank is 2, index 1; q = 0 takes the
    // smallest.
    return v[rank == 0 ? 0 : std::min(rank, v.size()) - 1];
}

double median(const std::vector<double> &v)
{
    // For an even count this is the lower middle value, not a mean: 1, 2, 3, 4 gives 2.
    return quantile(v, 0.5);
}

} // namespace measure
