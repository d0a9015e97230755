// side_by_side.cpp: whole matches played by the game and by the reference loops together.
#include "side_by_side.h"

#include "reference.h"
#include "vmachine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

namespace
{

// ---- the game state as bytes ----------------------------------------------------------

static_assert(sizeof(relaxed<s32>) == 4 && sizeof(relaxed<s16>) == 2 && sizeof(relaxed<flag>) == 1);

// Elements of v to keep: the enemy arrays up to the one past the last activated enemy
// (nothing the steps compared here do reaches further), every other variable whole.
int elements(const sim_var &v, s32 upto)
{
    if (v.size == 0) return 1;
    return v.size == zep_ile + 1 ? int(upto) + 1 : v.size;
}

s32 enemies_to_keep()
{
    return std::min<s32>(zep_ile, std::max<s32>(ktory, 0) + 1);
}

// Every game-state variable, copied byte for byte. One thread runs the whole match, so
// the relaxed atomics can be copied as the plain values they hold.
struct state_copy {
    std::vector<uint8_t> bytes;
    s32 upto = 0;

    void take()
    {
        upto = enemies_to_keep();
        size_t n = 0;
        for (const sim_var &v : sim_vars()) n += v.width() * size_t(elements(v, upto));
        bytes.resize(n);
        uint8_t *out = bytes.data();
        for (const sim_var &v : sim_vars()) {
            const size_t len = v.width() * size_t(elements(v, upto));
            std::memcpy(out, v.data(), len);
            out += len;
        }
    }
    void restore() const
    {
        const uint8_t *in = bytes.data();
        for (const sim_var &v : sim_vars()) {
            const size_t len = v.width() * size_t(elements(v, upto));
            std::memcpy(v.data(), in, len);
            in += len;
        }
    }
    // Where the live state first differs from this copy; empty when it does not.
    std::string differs_from_live(const char *mine, const char *live) const
    {
        const uint8_t *in = bytes.data();
        for (const sim_var &v : sim_vars()) {
            const size_t w = v.width(), len = w * size_t(elements(v, upto));
            if (std::memcmp(in, v.data(), len) != 0) {
                for (int i = 0; i < elements(v, upto); i++) {
                    int64_t kept = 0;
                    if (w == 4) {
                        int32_t x;
                        std::memcpy(&x, in + i * w, 4);
                        kept = x;
                    } else if (w == 2) {
                        int16_t x;
                        std::memcpy(&x, in + i * w, 2);
                        kept = x;
                    } else {
                        kept = in[i];
                    }
                    if (kept == v.get(i)) continue;
                    std::string name = v.name;
                    if (v.size > 0) name.append("[").append(std::to_string(i)).append("]");
                    return name + ": " + mine + " " + std::to_string(kept) + ", " + live + " " +
                           std::to_string(v.get(i));
                }
            }
            in += len;
        }
        return "";
    }
};

// ---- callbacks and their reference twins ------------------------------------------------

struct twin {
    timer_proc game, ref;
    const char *name;
};
const twin twins[] = {
    {tavek_go, ref_tavek_go, "tavek_go"},
    {tav_jump, ref_tav_jump, "tav_jump"},
    {fen_jump, ref_fen_jump, "fen_jump"},
    {go_zepka, ref_go_zepka, "go_zepka"},
};

const twin *twin_of(timer_proc game)
{
    for (const twin &t : twins)
        if (t.game == game) return &t;
    return nullptr;
}

// The reference's requests as the game's callbacks would make them.
std::vector<vclock::effect> as_game(std::vector<vclock::effect> e)
{
    for (vclock::effect &x : e)
        for (const twin &t : twins)
            if (x.proc == t.ref) x.proc = t.game;
    return e;
}

std::string describe(const std::vector<vclock::effect> &effects)
{
    std::string s;
    for (const vclock::effect &e : effects) {
        const twin *t = nullptr;
        for (const twin &c : twins)
            if (c.game == e.proc) t = &c;
        const std::string who = t ? t->name : e.proc == zep_dodaj ? "zep_dodaj" : "another tick";
        if (!s.empty()) s += ", ";
        if (e.kind == vclock::effect::SAMPLE)
            s += "sample " + std::to_string(e.arg);
        else if (e.kind == vclock::effect::INSTALL)
            s += "install " + who + " " + std::to_string(e.arg);
        else
            s += "remove " + who;
    }
    return "[" + s + "]";
}

std::string seconds_text(int64_t t)
{
    char s[64];
    std::snprintf(s, sizeof s, "%.6f s (timer unit %lld)", double(t) / vclock::HZ, (long long)t);
    return s;
}

// Rows of the two frames that differ: how many, and the first.
std::string pixels_differ(BITMAP *game_frame)
{
    int rows = 0, first = -1;
    for (int y = 0; y < buffer->h; y++) {
        const size_t len = size_t(buffer->w) * 2;
        if (std::memcmp(buffer->line[y], game_frame->line[y], len) != 0) {
            if (first < 0) first = y;
            rows++;
        }
    }
    if (rows == 0) return "";
    return std::to_string(rows) +
           " rows of pixels differ, the first at y = " + std::to_string(first);
}

} // namespace

// ---- plans ----------------------------------------------------------------------------------

std::string plan_args(const match_plan &p)
{
    char s[256];
    std::snprintf(s, sizeof s,
                  "--seed %u --players %d --clock %s --fps %g --seconds %g --czas %d%s",
                  unsigned(p.seed), p.players, p.burst ? "burst" : "due", p.fps, p.seconds,
                  int(p.czas), p.revive ? "" : " --no-revive");
    std::string out = s;
    for (const std::string &set : p.sets) out += " --set '" + set + "'";
    return out;
}

match_plan random_plan(uint64_t number, double seconds)
{
    std::mt19937_64 r(number * 0x9E3779B97F4A7C15ull + 0x5EED);
    auto pick = [&](int n) { return int(r() % uint64_t(n)); };
    match_plan p;
    p.seed = uint32_t(r());
    p.players = 1 + pick(2);
    p.burst = pick(2) == 1;
    static const double rates[] = {10, 20, 30, 60};
    p.fps = rates[pick(4)];
    p.seconds = seconds;
    // Activation paces: the match's own, 20, 200, 2000 and 7000 a second.
    const int u = pick(100);
    p.czas = u < 25 ? 0 : u < 60 ? 100 : u < 85 ? 1000 : u < 95 ? 10000 : 35000;
    p.revive = pick(10) != 0;
    if (!p.revive) p.czas = 0; // a sped-up pace would end the match at once by the coin rule
    if (pick(3) == 0) {
        // Walkers at the edges of the index's window, of the screen and of the layout.
        static const int edges[] = {CROWD_WIN_HI - 1,    CROWD_WIN_HI - 2,     CROWD_WIN_HI,
                                    CROWD_WIN_HI + 1,    CROWD_WIN_LO,         CROWD_WIN_LO + 1,
                                    CROWD_WIN_LO - 1,    CROWD_WIN_LO - 2,     WALK_RIGHT_EDGE,
                                    WALK_RIGHT_EDGE + 1, WALK_LEFT_EDGE,       WALK_LEFT_EDGE - 1,
                                    WALK_IN_RIGHT_LO,    WALK_IN_RIGHT_HI,     WALK_IN_LEFT_HI,
                                    WALK_IN_LEFT_LO,     WALK_IN_RIGHT_LO - 1, WALK_IN_LEFT_HI + 1};
        for (int j = pick(4); j >= 0; j--) {
            const int k = 2 + pick(400);
            const std::string i = std::string("[").append(std::to_string(k)).append("]");
            p.sets.push_back("zep_x" + i + "=" + std::to_string(edges[pick(std::size(edges))]));
            p.sets.push_back("zep_y" + i + "=" + std::to_string(GROUND_Y));
            p.sets.push_back("zep_lewo" + i + "=" + std::to_string(pick(2)));
        }
    }
    return p;
}

std::vector<sim_key_event> plan_keys(const match_plan &p)
{
    std::mt19937_64 r(uint64_t(p.seed) * 0x2545F4914F6CDD1Dull + uint64_t(p.players));
    std::vector<sim_key_event> keys;
    std::vector<int> which = {KEY_LEFT, KEY_RIGHT, KEY_UP};
    if (p.players == 2) which.insert(which.end(), {KEY_A, KEY_D, KEY_W});
    const int64_t end = vclock::secs(p.seconds);
    for (int key : which) {
        // Held and released for random spells, from a few milliseconds to two seconds.
        std::exponential_distribution<double> gap(key == KEY_UP || key == KEY_W ? 2.5 : 1.5);
        // Whole milliseconds, so that a key script file written with three decimals
        // gives hoplark-sim the very same times.
        bool down = false;
        for (int64_t ms = 1 + int64_t(1000 * gap(r)); vclock::secs(ms / 1000.0) < end;
             ms += 1 + int64_t(1000 * gap(r))) {
            down = !down;
            keys.push_back({vclock::secs(ms / 1000.0), key, down});
        }
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const sim_key_event &a, const sim_key_event &b) { return a.t < b.t; });
    return keys;
}

// ---- the match ------------------------------------------------------------------------------

match_report play_side_by_side(const match_plan &p, const std::function<void()> &at_play_start)
{
    match_report rep;
    sim_options o;
    o.players = p.players;
    o.seed = p.seed;
    o.fps = p.fps;
    o.until = p.seconds;
    o.burst = p.burst;
    o.keys = plan_keys(p);
    auto set = [&](const std::string &text) {
        sim_setting s;
        std::string why;
        if (!sim_parse_set(text, &s, &why)) {
            rep.same = false;
            rep.where = "bad setting: " + why;
            return;
        }
        o.sets.push_back(s);
    };
    if (p.czas != 0) set("czas=" + std::to_string(p.czas));
    if (p.revive) set("bonus_points=1000000000");
    for (const std::string &s : p.sets) set(s);
    if (!rep.same) return rep;

    BITMAP *game_frame = create_bitmap(buffer->w, buffer->h);
    state_copy before, expected;
    std::vector<vclock::effect> ref_effects, game_effects;
    const twin *pending = nullptr;
    int64_t start = 0;

    auto fail = [&](const std::string &step, const std::string &what) {
        rep.same = false;
        rep.where = "at " + seconds_text(vclock::now() - start) + ", " + step + ": " + what;
    };
    auto revive = [&] {
        if (!p.revive) return;
        if (tav_zyje == 0) tav_zyje = 1;
        if (p.players == 2 && fen_zyje == 0) fen_zyje = 1;
    };
    // The kept state is `kept`'s result, the live state the other side's.
    auto compare = [&](const std::string &step, const state_copy &kept, bool kept_is_reference) {
        std::string d = kept_is_reference ? kept.differs_from_live("reference", "game")
                                          : kept.differs_from_live("game", "reference");
        if (d.empty() && as_game(ref_effects) != game_effects)
            d = "timers and samples: reference " + describe(as_game(ref_effects)) + ", game " +
                describe(game_effects);
        if (!d.empty()) fail(step, d);
    };

    // The reference twin first, from the state as it is; then the state goes back for
    // the game's own call, whose result must be the twin's.
    auto before_call = [&](timer_proc proc) {
        if (!rep.same) return;
        const twin *t = twin_of(proc);
        if (!t) return;
        before.take();
        ref_effects.clear();
        vclock::set_effect_log(&ref_effects, false);
        t->ref();
        vclock::set_effect_log(nullptr, true);
        expected.take();
        before.restore();
        game_effects.clear();
        vclock::set_effect_log(&game_effects, true);
        pending = t;
    };
    auto after_call = [&](timer_proc) {
        if (pending) {
            vclock::set_effect_log(nullptr, true);
            rep.callbacks++;
            compare(std::string("callback ") + std::to_string(rep.callbacks) + " " + pending->name,
                    expected, true);
            pending = nullptr;
        }
        revive();
    };

    // Frames the other way round: the game's frame first (it keeps parts of the previous
    // frame in the buffer), then the reference's from the state before it.
    o.before_frame = [&] {
        if (!rep.same) return;
        before.take();
        game_effects.clear();
        vclock::set_effect_log(&game_effects, true);
    };
    o.on_frame = [&](sim_frame &f) {
        if (rep.same) {
            vclock::set_effect_log(nullptr, true);
            blit(buffer, game_frame, 0, 0, 0, 0, buffer->w, buffer->h);
            expected.take(); // the game's result here
            before.restore();
            ref_effects.clear();
            vclock::set_effect_log(&ref_effects, false);
            ref_play_frame();
            vclock::set_effect_log(nullptr, true);
            rep.frames++;
            const std::string step = "frame " + std::to_string(f.frame);
            compare(step, expected, false);
            if (rep.same) {
                const std::string d = pixels_differ(game_frame);
                if (!d.empty()) fail(step, d);
            }
        }
        if (!rep.same) f.stop = true;
        revive();
    };
    o.on_play_start = [&] {
        if (at_play_start) at_play_start();
        start = vclock::now();
        vclock::set_call_hook(before_call);
        vclock::set_after_call_hook(after_call);
    };

    rep.result = sim_run(o);
    vclock::set_call_hook({});
    vclock::set_after_call_hook({});
    vclock::set_effect_log(nullptr, true);
    rep.ktory = ktory;
    destroy_bitmap(game_frame);
    return rep;
}
