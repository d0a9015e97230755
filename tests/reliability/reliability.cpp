// reliability.cpp: long random runs of the game on the virtual clock, looking for the
// faults that no single scenario finds.
//
//   hoplark_reliability invariants N [--seed S] [--match M]
//       N short random matches (modes, frame rates, clock modes and key scripts drawn
//       from S), with the game's invariants checked at the end of every collision pass.
//       A break prints the match's seed and key script; --match M replays that one match.
//   hoplark_reliability soak N [--seed S] [--leak B]
//       N drawn matches, one after another in one run as the game plays them, with random
//       modes and key scripts; checks the timer slots after every match and that the
//       game's heap (the bytes it has allocated and not freed) after the last match is
//       within 5 % of that after the tenth. --leak B keeps B more bytes every frame, to
//       show that the check finds a small leak.
//   hoplark_reliability fullpool
//       a match whose activation rate is raised until every enemy of the pool is in play,
//       kept going with the full pool, then an ordinary match after it.
//
// Exit status 0 when every check holds, 1 on a fault, 2 on bad arguments.
#include "simmatch.h"

#include <cinttypes>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <malloc.h>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define HOPLARK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOPLARK_ASAN 1
#endif
#endif
#ifdef HOPLARK_ASAN
// The sanitizer runtime's count of live heap bytes (declared in clang's
// sanitizer/allocator_interface.h, which GCC does not ship; libasan has it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace
{

const char *const usage = "usage: hoplark_reliability invariants N [--seed S] [--match M]\n"
                          "       hoplark_reliability soak N [--seed S] [--leak B]\n"
                          "       hoplark_reliability fullpool\n";

// ---- random matches ------------------------------------------------------------------------

// One random match, everything drawn from its own seed so that the seed alone replays it.
struct random_match {
    uint32_t seed;
    int players;
    bool burst;
    double fps, until;
    std::string script; // the key script, in hoplark-sim's format
    sim_options options;
};

// Random presses and releases of every key of the mode: each key is held and released
// a few times at random, sometimes for long stretches, sometimes in short taps; now and
// then Escape ends the match early.
random_match make_match(uint32_t seed, double until_min, double until_max)
{
    std::mt19937 g(seed);
    auto uniform = [&](double a, double b) {
        return std::uniform_real_distribution<double>(a, b)(g);
    };
    random_match m;
    m.seed = seed;
    m.players = g() % 2 ? 2 : 1;
    m.burst = g() % 2 != 0;
    static const double rates[] = {24, 30, 60, 75, 144, 500};
    m.fps = rates[g() % 6];
    m.until = uniform(until_min, until_max);

    std::vector<std::string> keys = {"LEFT", "RIGHT", "UP"};
    if (m.players == 2) keys.insert(keys.end(), {"A", "D", "W"});
    std::ostringstream s;
    for (const std::string &k : keys) {
        double t = uniform(0, 1.5);
        while (t < m.until) {
            const bool tap = g() % 3 == 0;
            const double held = tap ? uniform(0.005, 0.05) : uniform(0.05, 3);
            char line[128];
            std::snprintf(line, sizeof line, "%.3f down %s\n%.3f up %s\n", t, k.c_str(), t + held,
                          k.c_str());
            s << line;
            t += held + uniform(0.01, 2);
        }
    }
    if (g() % 8 == 0) {
        char line[64];
        std::snprintf(line, sizeof line, "%.3f down ESC\n", uniform(0, m.until));
        s << line;
    }
    m.script = s.str();

    std::istringstream in(m.script);
    std::string why;
    if (!sim_parse_keys(in, &m.options.keys, &why)) {
        std::fprintf(stderr, "hoplark_reliability: bad generated key script: %s\n", why.c_str());
        std::exit(1);
    }
    m.options.players = m.players;
    m.options.seed = seed;
    m.options.fps = m.fps;
    m.options.until = m.until;
    m.options.burst = m.burst;
    return m;
}

void print_match(FILE *f, const random_match &m)
{
    std::fprintf(f,
                 "match seed %" PRIu32 ": --players %d --seed %" PRIu32
                 " --fps %g --until %.3f, clock burst mode %s\nkey script:\n%s",
                 m.seed, m.players, m.seed, m.fps, m.until, m.burst ? "on" : "off",
                 m.script.c_str());
}

// ---- invariants at every collision pass ---------------------------------------------------

// What the watch remembers from one pass to the next within a match.
struct pass_watch {
    bool fresh = true;
    s32 seen = 0;              // enemies 1 ... seen have been recorded
    std::vector<s32> y;        // their y at the previous pass
    std::vector<uint8_t> dead; // dead at the previous pass
    s32 dead_count = 0;
    s32 combo_max = 0, bonus = 0, kills = 0;
    uint64_t passes = 0;
    std::string fault;

    pass_watch() : y(zep_ile + 1), dead(zep_ile + 1) {}
};
pass_watch *watching = nullptr;

void fault(pass_watch &w, int player, const std::string &what)
{
    if (!w.fault.empty()) return;
    w.fault = "player " + std::to_string(player) + "'s collision pass " + std::to_string(w.passes) +
              ": " + what;
}

// The end of every collision pass that ran: the pass's character, the pool and the scores.
void check_pass(int player)
{
    pass_watch &w = *watching;
    ++w.passes;
    if (!w.fault.empty()) return;
    if (w.fresh) {
        // the first pass of a match (in the menu's rest, after the match reset)
        w.fresh = false;
        w.seen = 0;
        w.dead_count = 0;
        w.combo_max = combo_max;
        w.bonus = bonus_points;
        w.kills = kills;
    }

    const s32 x = player == 1 ? tav_x : fen_x;
    if (x < 0 || x > X_MAX) fault(w, player, "its character is at x = " + std::to_string(x));

    const s32 n = ktory;
    if (n < 0 || n > zep_ile) {
        fault(w, player, "ktory = " + std::to_string(n));
        return;
    }
    if (n < w.seen) fault(w, player, "ktory went down from " + std::to_string(w.seen));
    for (s32 i = 1; i <= n; i++) {
        const s32 y = zep_y[i];
        const bool dead = zep_zyje[i] == 0;
        if (y > GROUND_Y) fault(w, player, "enemy " + std::to_string(i) + " below the ground");
        if (i <= w.seen) {
            const std::string e = "enemy " + std::to_string(i);
            if (w.y[i] == GROUND_Y && y != GROUND_Y)
                fault(w, player, e + " left the ground to y = " + std::to_string(y));
            if (y < w.y[i])
                fault(w, player,
                      e + " moved up from " + std::to_string(w.y[i]) + " to " + std::to_string(y));
            if (w.dead[i] && !dead) fault(w, player, e + " came back to life");
            if (!w.dead[i] && dead) ++w.dead_count;
        } else if (dead) {
            ++w.dead_count;
        }
        w.y[i] = y;
        w.dead[i] = dead;
    }
    w.seen = n;

    const s32 k = kills, cm = combo_max, b = bonus_points, c = czas;
    if (k != w.dead_count)
        fault(w, player,
              "kills = " + std::to_string(k) + " but " + std::to_string(w.dead_count) +
                  " activated enemies are dead");
    if (cm < w.combo_max)
        fault(w, player,
              "combo_max went down from " + std::to_string(w.combo_max) + " to " +
                  std::to_string(cm));
    if (b < w.bonus || k < w.kills)
        fault(w, player,
              "a score went down (bonus_points " + std::to_string(w.bonus) + " -> " +
                  std::to_string(b) + ", kills " + std::to_string(w.kills) + " -> " +
                  std::to_string(k) + "): an overflow");
    const int64_t coins = (int64_t(k) - c) * cm + b;
    if (coins < INT32_MIN || coins > INT32_MAX)
        fault(w, player, "the coin score " + std::to_string(coins) + " does not fit 32 bits");
    w.combo_max = cm;
    w.bonus = b;
    w.kills = k;
}

// Checks that hold between matches: the six play timers are gone, the four that never
// stop are there, and no enemy past ktory was ever brought into play.
std::string check_after_match()
{
    for (timer_proc p : {tavek_go, tav_jump, fen_jump, go_zepka, zep_dodaj, czas_dodaj})
        if (vclock::installed(p)) return "a play timer is still installed after the match";
    for (timer_proc p : {chmur1_go, chmur2_go, chmur3_go, pokaztekst_tim})
        if (!vclock::installed(p)) return "a cloud or popup tick is missing after the match";
    if (vclock::installed_count() != 4)
        return std::to_string(vclock::installed_count()) + " timers installed after the match";
    if (vclock::install_failures() != 0) return "a timer install found no free slot";
    for (s32 i = ktory + 1; i <= zep_ile; i++)
        if (zep_zyje[i] != 0) return "enemy " + std::to_string(i) + " past ktory is alive";
    return "";
}

int run_invariants(int n, uint32_t seed, int64_t only)
{
    pass_watch w;
    watching = &w;
    vclock::set_pass_hook(check_pass);
    std::mt19937 g(seed);
    uint64_t passes = 0;
    int ends[5] = {}, bursts = 0, two_player = 0;
    for (int i = 0; i < n; i++) {
        const uint32_t ms = only >= 0 ? uint32_t(only) : uint32_t(g());
        random_match m = make_match(ms, 1, 15);
        m.options.draw = false;
        w.fresh = true;
        w.passes = 0;
        sim_result r = sim_run(m.options);
        std::string after = w.fault.empty() ? check_after_match() : "";
        if (!w.fault.empty() || !after.empty()) {
            std::fprintf(stderr, "FAULT in match %d: %s\n", i + 1,
                         (w.fault.empty() ? after : w.fault).c_str());
            print_match(stderr, m);
            std::fprintf(stderr, "replay: hoplark_reliability invariants 1 --match %" PRIu32 "\n",
                         ms);
            return 1;
        }
        passes += w.passes;
        ends[r.end]++;
        bursts += m.burst;
        two_player += m.players == 2;
        if (only >= 0) break;
    }
    vclock::set_pass_hook(nullptr);
    const int played = only >= 0 ? 1 : n;
    std::printf("invariants: %d matches (%d in the clock's burst mode, %d two-player), %" PRIu64
                " collision passes checked, no fault (ends: escape %d, death %d, coins %d, "
                "until %d)\n",
                played, bursts, two_player, passes, ends[END_ESCAPE], ends[END_DEATH],
                ends[END_COINS], ends[END_UNTIL]);
    return 0;
}

// ---- soak: many drawn matches in one run ---------------------------------------------------

long resident_kb()
{
    long size = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The bytes the program has allocated and not yet freed, as its allocator counts them.
// Resident memory is no measure of the game under AddressSanitizer: the sanitizer's own
// quarantine, shadow and bookkeeping grow it by themselves, more on some releases of the
// runtime than on others. The allocator's count of live bytes sees only what the game
// holds, in the sanitizer build (its allocator's statistics) and in the plain one
// (glibc's).
long heap_kb()
{
#ifdef HOPLARK_ASAN
    return long(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    const struct mallinfo2 m = mallinfo2();
    return long((m.uordblks + m.hblkhd) / 1024);
#endif
}

// --leak B: every frame keeps B more bytes, chained so that they stay reachable (a leak
// the game still points at, which no leak checker at exit reports).
void *kept = nullptr;
size_t leak_bytes = 0;
void keep_some_bytes()
{
    void *block = std::malloc(leak_bytes);
    if (!block) return;
    *static_cast<void **>(block) = kept;
    kept = block;
}

int run_soak(int n, uint32_t seed, size_t leak)
{
    std::mt19937 g(seed);
    long heap10 = 0, heap_last = 0, rss10 = 0, rss_last = 0;
    int64_t frames = 0;
    leak_bytes = leak;
    for (int i = 0; i < n; i++) {
        random_match m = make_match(g(), 0.5, 12);
        // Runs of ten matches: the first starts a run (which also clears the virtual
        // clock's record of every sample played, so that the record does not grow for
        // ever); the others follow it on the same clock, with the cloud and popup ticks
        // still running, as in the game.
        m.options.next_match = i % 10 != 0;
        if (leak) m.options.before_frame = keep_some_bytes;
        if (m.options.next_match) ran_seed(m.seed);
        sim_result r = sim_run(m.options);
        frames += r.frames;
        std::string after = check_after_match();
        if (!after.empty()) {
            std::fprintf(stderr, "FAULT after match %d: %s\n", i + 1, after.c_str());
            print_match(stderr, m);
            return 1;
        }
        heap_last = heap_kb();
        rss_last = resident_kb();
        if (i + 1 == 10) heap10 = heap_last, rss10 = rss_last;
        if (i + 1 == 1 || (i + 1) % 100 == 0 || i + 1 == 10)
            std::printf("soak: after match %d: heap %ld kB, resident %ld kB\n", i + 1, heap_last,
                        rss_last);
    }
    const auto growth = [](long from, long to) {
        return from > 0 ? 100.0 * double(to - from) / double(from) : 0;
    };
    std::printf("soak: %d matches, %" PRId64
                " frames drawn; heap after match 10: %ld kB, after match %d: %ld kB (%+.2f %%); "
                "resident memory %ld kB, %ld kB (%+.2f %%, not checked)\n",
                n, frames, heap10, n, heap_last, growth(heap10, heap_last), rss10, rss_last,
                growth(rss10, rss_last));
    if (n >= 10 && growth(heap10, heap_last) > 5) {
        std::fprintf(stderr, "FAULT: the heap grew by %.2f %% (more than 5 %%)\n",
                     growth(heap10, heap_last));
        return 1;
    }
    return 0;
}

// ---- the full pool ---------------------------------------------------------------------------

// czas starts at 4 999 999, so the activation tick keeps its pace of one a second until
// the first time tick makes it 5 000 000, two seconds in; from then on the spawn
// re-timing asks for a million activations a second and the whole pool is in play a
// tenth of a second later. By then the character has landed at x = 400, out of reach of
// every enemy for another second (the first enemy, walking in from x = 50, arrives after
// 3.2 seconds; walkers from the edges and the fallers need longer). The bonus keeps the
// coin score positive. So the match runs 3 seconds, the last of them with the full pool.
int run_fullpool()
{
    sim_options o;
    o.players = 1;
    o.seed = 7;
    o.until = 3;
    for (const char *setting : {"czas=4999999", "bonus_points=6000000", "tav_x=400"}) {
        sim_setting s;
        std::string why;
        if (!sim_parse_set(setting, &s, &why)) {
            std::fprintf(stderr, "hoplark_reliability: %s\n", why.c_str());
            return 1;
        }
        o.sets.push_back(s);
    }
    int64_t full_at = -1, frames_full = 0;
    uint64_t calls_at_full = 0, passes_at_full = 0;
    pass_watch w;
    std::string fault;
    o.on_frame = [&](sim_frame &f) {
        const s32 k = ktory;
        if (k > zep_ile) fault = "ktory = " + std::to_string(k);
        if (full_at >= 0 && k != zep_ile) fault = "ktory left the full pool: " + std::to_string(k);
        if (full_at < 0 && k == zep_ile) {
            full_at = f.frame;
            calls_at_full = vclock::calls(zep_dodaj);
            passes_at_full = w.passes;
        }
        if (full_at >= 0) ++frames_full;
        if (!fault.empty()) f.stop = true;
    };
    watching = &w;
    vclock::set_pass_hook(check_pass);
    sim_result r = sim_run(o);
    vclock::set_pass_hook(nullptr);
    const uint64_t idle_calls = vclock::calls(zep_dodaj) - calls_at_full;
    if (fault.empty() && !w.fault.empty()) fault = w.fault;
    if (fault.empty() && full_at < 0)
        fault = "the pool never filled: ktory = " + std::to_string(ktory);
    if (fault.empty() && r.end != END_UNTIL)
        fault = std::string("the match ended by ") + sim_end_name(r.end) + " at " +
                sim_seconds(r.seconds) + " s, not by the time limit";
    if (fault.empty() && idle_calls == 0) fault = "no activation tick ran with the full pool";
    if (fault.empty()) fault = check_after_match();
    if (!fault.empty()) {
        std::fprintf(stderr, "FAULT in the full-pool match: %s\n", fault.c_str());
        return 1;
    }
    std::printf("fullpool: ktory reached %d at frame %" PRId64 "; %" PRId64 " frames and %" PRIu64
                " collision passes with the full pool, %" PRIu64
                " activation ticks that found it full; kills %d\n",
                int(ktory), full_at, frames_full, w.passes - passes_at_full, idle_calls,
                int(kills));

    // The game goes on: an ordinary match follows on the same clock.
    sim_options next;
    next.players = 1;
    next.next_match = true;
    next.until = 10;
    sim_result r2 = sim_run(next);
    std::string after = check_after_match();
    if (ktory < 1 || ktory > 20 || !after.empty()) {
        std::fprintf(stderr, "FAULT in the match after the full pool: ktory %d %s\n", int(ktory),
                     after.c_str());
        return 1;
    }
    std::printf("fullpool: the next match ran %s s (%s), ktory %d\n",
                sim_seconds(r2.seconds).c_str(), sim_end_name(r2.end), int(ktory));
    return 0;
}

bool number_arg(const char *s, int64_t max, int64_t *out)
{
    char *end = nullptr;
    long long v = std::strtoll(s, &end, 10);
    if (!*s || *end || v < 0 || v > max) return false;
    *out = v;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fputs(usage, stderr);
        return 2;
    }
    const std::string mode = argv[1];
    int64_t n = 1, seed = 1, only = -1, leak = 0;
    int i = 2;
    if (mode != "fullpool" && (argc < 3 || !number_arg(argv[i++], 1000000000, &n))) {
        std::fputs(usage, stderr);
        return 2;
    }
    for (; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        int64_t *target = opt == "--seed"                     ? &seed
                          : opt == "--match"                  ? &only
                          : opt == "--leak" && mode == "soak" ? &leak
                                                              : nullptr;
        if (!target || !number_arg(argv[i + 1], UINT32_MAX, target)) break;
    }
    if (i != argc || (mode != "invariants" && mode != "soak" && mode != "fullpool") ||
        (leak != 0 && leak < int64_t(sizeof(void *)))) {
        std::fputs(usage, stderr);
        return 2;
    }

    std::string why;
    if (!sim_setup(HOPLARK_DAT, &why)) {
        std::fprintf(stderr, "hoplark_reliability: %s\n", why.c_str());
        return 1;
    }
    if (mode == "invariants") return run_invariants(int(n), uint32_t(seed), only);
    if (mode == "soak") return run_soak(int(n), uint32_t(seed), size_t(leak));
    return run_fullpool();
}
