// simmatch.cpp: one match on the virtual clock, the key scripts that drive it and the
// game state by name, for hoplark-sim and the tests.
#include "simmatch.h"

#include "archive.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <limits>
#include <sstream>
#include <sys/stat.h>

// ---- start-up ---------------------------------------------------------------------------

bool sim_setup(const char *dat_path, std::string *why)
{
    static bool done = false, ok = false;
    static std::string failure;
    if (done) {
        if (!ok && why) *why = failure;
        return ok;
    }
    // Set before the attempt, so a failed start is not retried: later calls get the same result
    // and message, whatever dat_path they pass.
    done = true;
    // A non-null system_driver means Allegro is already running, and installing it again is
    // skipped.
    if (!system_driver && install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        failure = "Allegro could not be started";
    } else {
        // create_bitmap() uses the current colour depth, so this has to come before the bitmaps
        // are made.
        set_color_depth(16);
        struct stat st;
        // stat() gives a missing file a message of its own, apart from an archive that fails to
        // load. When data is already set, dat_path is not looked at.
        if (!data && stat(dat_path, &st) != 0)
            failure = std::string("no archive at ") + dat_path;
        else if (!data && !(data = archive_load_path(dat_path, &failure)))
            failure = std::string("the archive ") + dat_path + " cannot be used: " + failure;
        else {
            if (!buffer) buffer = create_bitmap(GAME_W, GAME_H);
            if (!tlo) tlo = create_bitmap(GAME_W, GAME_H);
            if (!buffer || !tlo) failure = "the frame bitmaps could not be created";
        }
    }
    // Each failing branch leaves a message, so an empty one stands for success.
    ok = failure.empty();
    if (!ok && why) *why = failure;
    return ok;
}

// ---- key scripts ------------------------------------------------------------------------

int sim_key_code(const std::string &name)
{
    static const struct {
        const char *name;
        int key;
    } names[] = {{"LEFT", KEY_LEFT}, {"RIGHT", KEY_RIGHT}, {"UP", KEY_UP},
                 {"A", KEY_A},       {"D", KEY_D},         {"W", KEY_W},
                 {"ESC", KEY_ESC},   {"P", KEY_P},         {"PAUSE", KEY_PAUSE}};
    for (const auto &n : names)
        if (name == n.name) return n.key;
    return -1;
}

// A time in seconds: digits with an optional fraction, no sign, no exponent.
static bool parse_seconds(const std::string &s, double *out)
{
    // Accepts "2", "1.5", ".5" and "5."; refuses "", ".", "1.2.3", "-1" and "1e3". The character
    // test comes first because strtod() alone would take signs, exponents and leading blanks.
    if (s.empty() || s.find_first_not_of("0123456789.") != std::string::npos ||
        std::count(s.begin(), s.end(), '.') > 1 || s == ".")
        return false;
    *out = std::strtod(s.c_str(), nullptr);
    // At this limit the time is about 1.19e15 timer units, well inside int64_t.
    return *out <= 1e9;
}

bool sim_parse_keys(std::istream &in, std::vector<sim_key_event> *out, std::string *why)
{
    std::vector<sim_key_event> events;
    std::string line;
    for (int n = 1; std::getline(in, line); n++) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string t, action, key, extra;
        if (!(words >> t)) continue;
        words >> action >> key >> extra;
        auto fail = [&](const std::string &what) {
            *why = "line " + std::to_string(n) + ": " + what;
            return false;
        };
        double secs;
        if (!parse_seconds(t, &secs))
            return fail("expected a time in seconds (like 1.5), found '" + t + "'");
        if (action != "down" && action != "up")
            return fail("expected 'down' or 'up' after the time, found '" + action + "'");
        int code = sim_key_code(key);
        if (code < 0)
            return fail("expected a key (LEFT RIGHT UP A D W ESC P PAUSE), found '" + key + "'");
        if (!extra.empty()) return fail("expected the end of the line, found '" + extra + "'");
        events.push_back({vclock::secs(secs), code, action == "down"});
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const sim_key_event &a, const sim_key_event &b) { return a.t < b.t; });
    *out = std::move(events);
    return true;
}

// ---- the game state by name -------------------------------------------------------------

int64_t sim_var::get(int i) const
{
    // visit() picks the element type the row was declared with and widens its value to int64_t.
    // The index is not checked; callers keep it within 0 ... size - 1, or 0 for a scalar.
    return std::visit([i](auto *v) { return int64_t(v[i].get()); }, p);
}

void sim_var::set(int64_t x, int i) const
{
    // The cast narrows x to the element type without a range check. sim_parse_set() tests the
    // value against min() and max() beforehand; a caller that builds its own sim_setting has to do
    // the same.
    std::visit([x, i](auto *v) { v[i] = decltype(v->get())(x); }, p);
}

int64_t sim_var::min() const
{
    return std::visit(
        [](auto *v) { return int64_t(std::numeric_limits<decltype(v->get())>::min()); }, p);
}

int64_t sim_var::max() const
{
    return std::visit(
        [](auto *v) { return int64_t(std::numeric_limits<decltype(v->get())>::max()); }, p);
}

size_t sim_var::width() const
{
    // Measures the stored element with its relaxed<> wrapper, which is the step between neighbours
    // in an array, not the size of what get() returns.
    return std::visit([](auto *v) { return sizeof *v; }, p);
}

void *sim_var::data() const
{
    return std::visit([](auto *v) { return static_cast<void *>(v); }, p);
}

const std::vector<sim_var> &sim_vars()
{
    // Built once and never changed, so pointers to its rows stay valid for the rest of the run;
    // sim_setting and the ordered lists below hold such pointers. Array sizes come from the
    // variables themselves through std::size(), and pools and arrays get place 0 in both columns.
    static const std::vector<sim_var> vars = {
#define STATE(type, name, load, reset, trace, result) {#name, &name, 0, trace, result},
#define STATE_POOL(type, name) {#name, &name[0], int(std::size(name)), 0, 0},
#define STATE_ARRAY(type, name, n) {#name, &name[0], int(std::size(name)), 0, 0},
#include "state.def"
    };
    return vars;
}

// The places of a column of state.def: 1 ... n, each once, for the rows that have one.
template <size_t N> constexpr bool places_1_to_n(const int (&places)[N])
{
    // n counts the non-zero places, then every number from 1 to n must occur exactly once. {0, 2,
    // 1} passes with n = 2; {0, 1, 3} also has n = 2 but lacks a 2, and {1, 1} has 1 twice, so
    // both fail.
    size_t n = 0;
    for (int p : places) n += p != 0;
    for (size_t k = 1; k <= n; k++)
        if (std::count(places, places + N, int(k)) != 1) return false;
    return true;
}
constexpr int trace_places[] = {
#define STATE(type, name, load, reset, trace, result) trace,
#include "state.def"
};
constexpr int result_places[] = {
#define STATE(type, name, load, reset, trace, result) result,
#include "state.def"
};
// Checked while compiling, so a repeated or skipped place in state.def stops the build. It also
// means in_place_order() meets no ties, and its unstable sort has a single possible outcome.
static_assert(places_1_to_n(trace_places), "the trace places of state.def are not 1 ... n");
static_assert(places_1_to_n(result_places), "the result places of state.def are not 1 ... n");

// The rows with a place in the column, in the order of their places.
static std::vector<const sim_var *> in_place_order(int sim_var::*place)
{
    // The member pointer chooses the column, trace or result, so one function serves both lists.
    std::vector<const sim_var *> out;
    for (const sim_var &v : sim_vars())
        if (v.*place) out.push_back(&v);
    std::sort(out.begin(), out.end(),
              [place](const sim_var *a, const sim_var *b) { return a->*place < b->*place; });
    return out;
}

const std::vector<const sim_var *> &sim_traced()
{
    static const std::vector<const sim_var *> vars = in_place_order(&sim_var::trace);
    return vars;
}

const std::vector<const sim_var *> &sim_result_vars()
{
    static const std::vector<const sim_var *> vars = in_place_order(&sim_var::result);
    return vars;
}

const sim_var *sim_find_var(const std::string &name)
{
    for (const sim_var &v : sim_vars())
        if (name == v.name) return &v;
    return nullptr;
}

// A decimal integer with an optional sign, within [lo, hi].
static bool parse_int(const std::string &s, int64_t lo, int64_t hi, int64_t *out)
{
    // 20 characters are enough for the longest int64_t, -9223372036854775808. Longer text is
    // refused even if it is only padded with zeros.
    if (s.empty() || s.size() > 20) return false;
    size_t digits = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    // Refuses a lone sign and also blanks, which strtoll() would skip at the front.
    if (digits == s.size() || s.find_first_not_of("0123456789", digits) != std::string::npos)
        return false;
    // strtoll() sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise refuse a good number. 99999999999999999999 passes the length test and is caught
    // this way.
    errno = 0;
    long long v = std::strtoll(s.c_str(), nullptr, 10);
    if (errno == ERANGE || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// Splits the text, finds the row, then checks index and value against that row. *out is written
// only when everything has passed, so a setting that comes from here can go to sim_apply() as it
// is.
bool sim_parse_set(const std::string &arg, sim_setting *out, std::string *why)
{
    // The split is at the first '='; a second one ends up in the value and makes parse_int()
    // refuse it.
    size_t eq = arg.find('=');
    if (eq == std::string::npos) {
        *why = "expected NAME=VALUE or NAME[I]=VALUE, found '" + arg + "'";
        return false;
    }
    std::string name = arg.substr(0, eq), value = arg.substr(eq + 1), index;
    size_t br = name.find('[');
    if (br != std::string::npos) {
        if (name.back() != ']') {
            *why = "expected NAME[I]=VALUE, found '" + arg + "'";
            return false;
        }
        // For "ab[12]" the size is 6 and br is 2, so this takes 2 characters from position 3:
        // "12". "ab[]" gives an empty index, which parse_int() refuses for an array.
        index = name.substr(br + 1, name.size() - br - 2);
        name = name.substr(0, br);
    }
    const sim_var *v = sim_find_var(name);
    if (!v) {
        *why = "no game-state variable named '" + name + "'";
        return false;
    }
    int64_t i = 0;
    // br, not index, tells whether brackets were given, so a scalar written with empty brackets is
    // refused too.
    if (v->size == 0 && br != std::string::npos) {
        *why = "'" + name + "' is not an array";
        return false;
    }
    if (v->size > 0 && br == std::string::npos) {
        *why = "'" + name + "' is an array: give an index, " + name + "[I]=VALUE";
        return false;
    }
    if (v->size > 0 && !parse_int(index, 0, v->size - 1, &i)) {
        *why = "index of '" + name + "' must be an integer from 0 to " +
               std::to_string(v->size - 1) + ", found '" + index + "'";
        return false;
    }
    int64_t x;
    if (!parse_int(value, v->min(), v->max(), &x)) {
        *why = "value of '" + name + "' must be an integer from " + std::to_string(v->min()) +
               " to " + std::to_string(v->max()) + ", found '" + value + "'";
        return false;
    }
    *out = {v, int(i), x};
    return true;
}

void sim_apply(const sim_setting &s)
{
    s.var->set(s.value, s.index);
}

// ---- one match --------------------------------------------------------------------------

const char *sim_end_name(sim_end e)
{
    switch (e) {
    case END_ESCAPE:
        return "escape";
    case END_DEATH:
        return "death";
    case END_COINS:
        return "coins";
    case END_UNTIL:
        return "until";
    default:
        return "stopped";
    }
}

// Frames drawn with nothing to show still do their bookkeeping: an empty clipping
// rectangle makes every drawing call return at once.
static void set_drawing(bool on)
{
    // Bitmaps that do not exist are skipped. Switching on sets the clip to the full bitmap, not to
    // any rectangle set earlier; the corner coordinates are inclusive, hence the - 1.
    for (BITMAP *b : {buffer, punktacja_mjk, punktacja_mk, punktacja_jk}) {
        if (!b) continue;
        if (on)
            set_clip_rect(b, 0, 0, b->w - 1, b->h - 1);
        else
            set_clip_rect(b, 0, 0, -1, -1);
    }
}

// The play loop on the virtual clock, from right after play start to right before play end.
static sim_result sim_play(const sim_options &o)
{
    for (const sim_setting &s : o.sets) sim_apply(s);
    const int64_t start = vclock::now();
    if (o.on_play_start) o.on_play_start();
    if (!o.draw) set_drawing(false);

    // Frame k is due k / fps seconds after play start, computed from k alone so that
    // rounding never accumulates.
    const bool whole_fps = o.fps == std::floor(o.fps);
    auto frame_time = [&](int64_t k) -> int64_t {
        if (whole_fps) return k * vclock::HZ / int64_t(o.fps);
        return int64_t(std::floor((long double)k * vclock::HZ / o.fps));
    };
    const int64_t until = vclock::secs(o.until);
    std::vector<sim_key_event> keys = o.keys;
    std::stable_sort(keys.begin(), keys.end(),
                     [](const sim_key_event &a, const sim_key_event &b) { return a.t < b.t; });
    size_t next_key = 0;
    // Pass k of the play loop comes at frame_time(k) by the key script's clock; the frame of
    // play it draws is the f-th, due at frame_time(f) of play, f being k less the passes a
    // pause took. Runs the key events up to the pass's time and the clock to start + t of
    // play: each key event at its own time between callback calls (after the calls due at
    // that very time), less the time paused so far; in a pause the clock stands still.
    auto run_to = [&](int64_t pass_t, int64_t t) {
        for (; next_key < keys.size() && keys[next_key].t <= pass_t; next_key++) {
            const int64_t at = keys[next_key].t - (pass_t - t);
            vclock::advance_to(start + std::min(t, at));
            vclock::set_key(keys[next_key].key, keys[next_key].down);
        }
        vclock::advance_to(start + t);
    };

    sim_result r{END_UNTIL, until, o.until, 0, start};
    bool coin_rule_fired = false;
    int64_t f = 0; // frames of play drawn
    for (int64_t k = 0;; k++) {
        const int64_t t = frame_time(f);
        const double seconds = double(f) / o.fps;
        if (t >= until) {
            run_to(frame_time(k) - t + until, until);
            r = {END_UNTIL, until, o.until, r.frames, start};
            break;
        }
        run_to(frame_time(k), t);
        if (o.end_left_paused && vclock::paused() && next_key == keys.size()) {
            // Paused with no key left to let it go on: stopped where it stands.
            r = {END_UNTIL, t, seconds, r.frames, start};
            break;
        }
        if (!play_continues()) {
            sim_end why = sys_key(KEY_ESC)                     ? END_ESCAPE
                          : (tav_zyje == 0 && coin_rule_fired) ? END_COINS
                                                               : END_DEATH;
            r = {why, t, seconds, r.frames, start};
            break;
        }
        // No callback runs while the frame is drawn, so a player 1 alive before the frame
        // and dead after it was marked dead by the frame's coin rule.
        const bool alive = tav_zyje != 0;
        if (o.before_frame) o.before_frame();
        if (!play_pass()) continue; // paused: no frame of play
        if (alive && tav_zyje == 0) coin_rule_fired = true;
        r.frames++;
        const int64_t drawn = f++;
        if (o.on_frame) {
            sim_frame fr{drawn, t, seconds};
            o.on_frame(fr);
            if (fr.stop) {
                r = {END_STOPPED, t, seconds, r.frames, start};
                break;
            }
        }
    }
    if (!o.draw) set_drawing(true);
    return r;
}

sim_result sim_run(const sim_options &o)
{
    // The order matters: the seed has to be set before compose_background() draws from ran(), or
    // the same seed would not give the same run.
    if (!o.next_match) {
        vclock::reset();
        ran_seed(o.seed);
        compose_background(); // the first draws of ran() in a run
    }
    // Comes after the reset, which turns burst mode off. Keys are released for a later match too,
    // so one still held at the end of the last match does not carry over.
    vclock::set_burst(o.burst);
    vclock::release_keys();

    // Without memory for the popups no play starts, and the match counts as stopped.
    sim_result r{END_STOPPED, 0, 0, 0, vclock::now()};
    match_parts parts;
    // The menu: Enter on "1 Player" or "2 Players", which starts the control tick, and the
    // menu's rest.
    parts.menu = [&o] {
        menu_enter(o.players == 1 ? 1 : 2);
        sys_rest(MENU_REST_MS);
        return true;
    };
    // Both callbacks capture locals by reference, which holds because they are used only while
    // match_run() is running. If play is not called, r keeps its stopped result with 0 frames.
    parts.play = [&o, &r] { r = sim_play(o); };
    match_run(parts);
    return r;
}

std::string sim_seconds(double seconds)
{
    char s[64];
    // "%.6f" always prints a decimal point, so stripping zeros cannot reach the whole part: 120
    // goes from "120.000000" to "120." and then "120".
    std::snprintf(s, sizeof s, "%.6f", seconds);
    std::string out = s;
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
    // A tiny negative value such as -0.0000001 rounds to "-0.000000" and is stripped to "-0".
    if (out == "-0") out = "0";
    return out;
}

// The end, time and frame count come from r, but the state fields are read from the live
// variables, so call this before another match or anything else changes them.
std::string sim_result_json(const sim_result &r)
{
    std::string s = std::string("{\"end\": \"") + sim_end_name(r.end) +
                    "\", \"t\": " + sim_seconds(r.seconds) +
                    ", \"frames\": " + std::to_string(r.frames);
    // Only scalar rows can have a result place, so get() needs no index. The names are C++
    // identifiers and need no JSON escaping.
    for (const sim_var *v : sim_result_vars())
        s += std::string(", \"") + v->name + "\": " + std::to_string(v->get());
    return s + "}";
}
