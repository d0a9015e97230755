// match_diff.cpp: hoplark_match_diff, whole matches played by the game and by the plain
// reference loops side by side (see side_by_side.h), either many random ones or one given
// by its plan. Prints a line a match; on a difference the plan, the first differing step
// and the commands that replay it. Exit status 0 when every match was the same, 1 on a
// difference, 2 for bad arguments, 3 when the archive cannot be loaded.
#include "side_by_side.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

// The command line fills one match_plan, sim_setup then loads the archive, and play runs a plan
// through play_side_by_side and prints its report. With a match count of zero the given plan is
// played once. Otherwise random_plan builds each plan from the match number, and of the plan
// options only the seconds and an explicit frame rate carry over. Arguments are parsed before the
// archive is loaded, so a bad one is reported first.
static const char usage[] =
    "usage: hoplark_match_diff --matches N [--first K] [--seconds S] [--budget B]\n"
    "       hoplark_match_diff [--seed N] [--players 1|2] [--clock due|burst] [--fps F]\n"
    "                          [--seconds S] [--czas C] [--no-revive] [--set NAME=VALUE]...\n"
    "\n"
    "Plays whole matches twice over, with the game's enemy code and with the plain\n"
    "reference loops, from the same seed and key script, and compares them after every\n"
    "callback and every frame. --matches plays the random matches K ... K+N-1 (K is 1 if\n"
    "not given) of S seconds each (default 60), starting no new match after B seconds of\n"
    "running time if given, at F frames a second if --fps is given (the reference frame\n"
    "is most of the cost of a crowded match); otherwise one match of the plan given.\n"
    "--czas C sets the time counter at play start, making C/5 activations a second;\n"
    "--no-revive lets a match end when player 1 dies (otherwise the characters get\n"
    "their lives back and the coins are kept positive).\n";

[[noreturn]] static void bad(const std::string &msg)
{
    std::fprintf(stderr, "hoplark_match_diff: %s\n%s", msg.c_str(), usage);
    std::exit(2);
}

// Parses a whole argument as a non-negative number, or exits through bad. An empty string,
// trailing text as in "5x" and negative values are refused; writing the test as !(v >= 0) also
// refuses nan, which a plain v < 0 would let through. Callers that need an integer cut the
// fraction off, so 2.7 becomes 2.
static double number(const char *opt, const char *s)
{
    char *end = nullptr;
    const double v = std::strtod(s, &end);
    if (!*s || *end || !(v >= 0)) bad(std::string(opt) + " expects a number, found '" + s + "'");
    return v;
}

// The key script as a file hoplark-sim reads; its name, or empty when it cannot be written.
static std::string write_keys(const match_plan &p)
{
    // Named by the seed alone, so a later failure with the same seed overwrites the file.
    const std::string name = "/tmp/hoplark-match-" + std::to_string(p.seed) + ".keys";
    FILE *f = std::fopen(name.c_str(), "w");
    if (!f) return "";
    static const std::pair<int, const char *> names[] = {{KEY_LEFT, "LEFT"}, {KEY_RIGHT, "RIGHT"},
                                                         {KEY_UP, "UP"},     {KEY_A, "A"},
                                                         {KEY_D, "D"},       {KEY_W, "W"}};
    for (const sim_key_event &e : plan_keys(p)) {
        const char *key = "?";
        for (const auto &n : names)
            if (n.first == e.key) key = n.second;
        // Key times are whole milliseconds.
        const int64_t ms = (e.t * 1000 + vclock::HZ - 1) / vclock::HZ;
        // The fraction is padded to three digits: 1005 ms must be written as 1.005, since 1.5
        // would be another time.
        std::fprintf(f, "%lld.%03lld %s %s\n", (long long)(ms / 1000), (long long)(ms % 1000),
                     e.down ? "down" : "up", key);
    }
    std::fclose(f);
    return name;
}

static bool play(const match_plan &p, const std::string &label, const char *self)
{
    const auto t0 = std::chrono::steady_clock::now();
    const match_report r = play_side_by_side(p);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%s: %s, %lld callbacks and %lld frames compared, %d enemies, end %s at %s s, "
                "%.1f s\n",
                label.c_str(), r.same ? "same" : "DIFFERENT", (long long)r.callbacks,
                (long long)r.frames, int(r.ktory), sim_end_name(r.result.end),
                sim_seconds(r.result.seconds).c_str(), took);
    if (!r.same) {
        // These arguments are in the form main parses, and without --matches they select the
        // single-plan path, so the printed command plays this very plan again.
        std::printf("  plan: %s\n  first difference: %s\n  replay: %s %s\n", plan_args(p).c_str(),
                    r.where.c_str(), self, plan_args(p).c_str());
        const std::string keys = write_keys(p);
        if (!keys.empty()) {
            std::printf("  the game alone (the same match up to the first revival): hoplark-sim "
                        "--seed %u --players %d --fps %g --until %g --keys %s",
                        unsigned(p.seed), p.players, p.fps, p.seconds, keys.c_str());
            // Mirrors the settings play_side_by_side makes, in the same order: czas unless it is
            // zero, the large bonus when reviving, then the plan's own settings. Change both
            // places together, or this command plays a different match.
            if (p.czas != 0) std::printf(" --set czas=%d", int(p.czas));
            if (p.revive) std::printf(" --set bonus_points=1000000000");
            for (const std::string &s : p.sets) std::printf(" --set '%s'", s.c_str());
            std::printf("%s\n",
                        p.burst ? " (in burst mode, which hoplark-sim does not offer)" : "");
        }
    }
    // Shows each result at once even when the output goes to a pipe, and keeps it if a later match
    // crashes.
    std::fflush(stdout);
    return r.same;
}

int main(int argc, char **argv)
{
    match_plan p;
    long matches = 0, first = 1;
    double budget = 0;
    bool fps_given = false;
    for (int i = 1; i < argc; i++) {
        const std::string opt = argv[i];
        if (opt == "--help" || opt == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
        // Handled before the check for a following value, because this option takes none.
        if (opt == "--no-revive") {
            p.revive = false;
            continue;
        }
        if (i + 1 >= argc) bad(opt + " needs a value");
        const char *val = argv[++i];
        // The conditions on --players, --clock and --fps are part of the chain, so a value such as
        // --players 3 or --fps 0 falls through to the last branch and is reported there.
        if (opt == "--matches")
            matches = long(number("--matches", val));
        else if (opt == "--budget")
            budget = number("--budget", val);
        else if (opt == "--first")
            first = long(number("--first", val));
        else if (opt == "--seconds")
            p.seconds = number("--seconds", val);
        else if (opt == "--seed")
            p.seed = uint32_t(number("--seed", val));
        else if (opt == "--players" && (std::string(val) == "1" || std::string(val) == "2"))
            p.players = val[0] - '0';
        else if (opt == "--clock" && (std::string(val) == "due" || std::string(val) == "burst"))
            p.burst = std::string(val) == "burst";
        else if (opt == "--fps" && number("--fps", val) > 0)
            p.fps = number("--fps", val), fps_given = true;
        else if (opt == "--czas")
            p.czas = s32(number("--czas", val));
        else if (opt == "--set")
            p.sets.push_back(val);
        else
            bad("unknown option or bad value: " + opt + " " + val);
    }

    std::string why;
    if (!sim_setup(HOPLARK_DAT, &why)) {
        std::fprintf(stderr, "hoplark_match_diff: %s\n", why.c_str());
        return 3;
    }
    // Zero doubles as "no --matches given".
    if (matches == 0) return play(p, "match", argv[0]) ? 0 : 1;
    const auto t0 = std::chrono::steady_clock::now();
    long differing = 0, played = 0;
    // The counter advances in the loop header, so a break on the budget leaves it at the matches
    // really finished. With --first 5 --matches 3 the numbers are 5, 6 and 7; stopping before 7
    // reports 2 of the 3 played.
    for (long k = first; k < first + matches; k++, played++) {
        const double ran =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // Tested between matches, so one already under way runs to its end and the total time can
        // exceed the budget.
        if (budget > 0 && ran >= budget) break;
        // The plan depends on the number and the seconds alone, so match 7 is the same whether a
        // run starts at 1 or at 7.
        match_plan plan = random_plan(uint64_t(k), p.seconds);
        // Replaced after the plan is drawn, which leaves its seed, players, pace and settings as
        // they were.
        if (fps_given) plan.fps = p.fps;
        if (!play(plan, "match " + std::to_string(k), argv[0])) differing++;
    }
    std::printf("%ld of %ld matches the same (%ld of the %ld asked for played)\n",
                played - differing, played, played, matches);
    // A run cut short by the budget still succeeds if the matches it played agreed.
    return differing == 0 ? 0 : 1;
}
