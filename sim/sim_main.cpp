// sim_main.cpp: hoplark-sim, one match of Hoplark on the virtual clock with no display,
// no sound and no waiting. Same arguments, same bytes out.
#include "simmatch.h"
#include "sim_path.h"

#include <loadpng.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

// Turns the command line into a sim_options, runs one match with it and prints the result.
// Arguments, the key script and the trace file are all dealt with before sim_setup() loads the
// archive, so a mistake in them ends the program with status 2 before any match work. During
// sim_run() the on_frame hook writes trace lines and pictures out of the live game state. The
// closing JSON line is printed after the match has returned.
static const char usage[] =
    "usage: hoplark-sim [--players 1|2] [--seed N] [--fps F] [--until T] [--keys FILE]\n"
    "                   [--set NAME=VALUE]... [--trace FILE|-] [--shot T:FILE]...\n"
    "\n"
    "Plays one match of Hoplark on a virtual clock, from the moment a game mode is chosen\n"
    "in the menu, with no display, no sound and no waiting. The archive hoplark.dat is\n"
    "read from the directory of this program.\n"
    "\n"
    "  --players 1|2      game mode (default 1)\n"
    "  --seed N           seed of the game's random numbers, 0 to 4294967295 (default 1)\n"
    "  --fps F            frames of the play loop per virtual second (default 60)\n"
    "  --until T          stop a match still running after T seconds of play, pauses not\n"
    "                     counted (default 120)\n"
    "  --keys FILE        key script: one event a line, 'T down KEY' or 'T up KEY', T in\n"
    "                     seconds since play start, pauses counted, KEY one of LEFT RIGHT\n"
    "                     UP A D W ESC P PAUSE; '#' starts a comment; events at the same T\n"
    "                     apply in file order. P or PAUSE held over a frame pauses the\n"
    "                     match, or lets it go on: the clock stands still meanwhile, and\n"
    "                     frames, traces, shots and the end count only frames of play; a\n"
    "                     match left paused with no key to come ends there, as 'until'\n"
    "  --set NAME=VALUE   set a game-state variable at play start, right after the first\n"
    "  --set NAME[I]=VALUE  enemy is activated (repeatable)\n"
    "  --trace FILE|-     one JSON object a line per drawn frame: t, frame and the state\n"
    "  --shot T:FILE      write the frame buffer after the first frame drawn at or after\n"
    "                     T seconds, as PNG (.png) or BMP (.bmp) (repeatable)\n"
    "  --help             this text\n"
    "\n"
    "Last on stdout: {\"end\": \"escape\"|\"death\"|\"coins\"|\"until\", \"t\": ..., \"frames\": "
    "...,\n"
    "\"kills\": ..., \"czas\": ..., \"punkty\": ..., \"combo_max\": ..., \"bonus_points\": ...,\n"
    "\"ktory\": ...}. Exit status 0 for a finished match, 2 for bad arguments or a bad key\n"
    "script, 1 when the archive cannot be loaded.\n";

// Does not return, so the code after a failed check can rely on that check having held.
[[noreturn]] static void bad(const std::string &msg)
{
    std::fprintf(stderr, "hoplark-sim: %s (see --help)\n", msg.c_str());
    std::exit(2);
}

// A non-negative decimal number of seconds or frames, at most max.
static double number(const std::string &opt, const std::string &s, double max)
{
    // strtod alone would also take signs, exponents, hex, "inf" and "nan"; the character set shuts
    // those out. *end catches what the set lets through: "1.2.3" stops at its second point, and
    // "." converts nothing.
    char *end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (s.empty() || *end || s.find_first_not_of("0123456789.") != std::string::npos || !(v <= max))
        bad(opt + " expects a number from 0 to " + std::to_string(long(max)) + ", found '" + s +
            "'");
    return v;
}

// `when` keeps the time as it was typed, for the message about a shot that was never reached; `t`
// is the same time in timer units, to compare with a frame's.
struct shot {
    int64_t t;
    std::string when, file;
    bool done = false;
};

static std::string beside_executable(const char *name)
{
    // One byte is held back because the path comes without a terminator. With no '/' in the path
    // rfind gives npos, npos + 1 wraps to 0, and the bare name is returned, as it is when the path
    // is not known: the archive is then looked for in the current directory.
    char path[4096];
    ssize_t n = sim_program_path(path, sizeof path - 1);
    if (n <= 0) return name;
    path[n] = 0;
    std::string dir = path;
    return dir.substr(0, dir.rfind('/') + 1) + name;
}

int main(int argc, char **argv)
{
    sim_options o;
    std::string keys_file, trace_file;
    std::vector<shot> shots;

    for (int i = 1; i < argc; i++) {
        std::string opt = argv[i], val;
        if (opt == "--help" || opt == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
        if (opt.rfind("--", 0) != 0) bad("unexpected argument '" + opt + "'");
        size_t eq = opt.find('=');
        // Only the first '=' splits, so "--set=czas=5" gives the option "--set" and the value
        // "czas=5". The value has to be taken before opt is cut short.
        if (eq != std::string::npos) {
            val = opt.substr(eq + 1);
            opt = opt.substr(0, eq);
        } else if (opt == "--players" || opt == "--seed" || opt == "--fps" || opt == "--until" ||
                   opt == "--keys" || opt == "--set" || opt == "--trace" || opt == "--shot") {
            if (i + 1 >= argc) bad(opt + " needs a value");
            val = argv[++i];
        }

        if (opt == "--players") {
            if (val != "1" && val != "2") bad("--players expects 1 or 2, found '" + val + "'");
            o.players = val[0] - '0';
        } else if (opt == "--seed") {
            // The tests run in this order so that stoull cannot throw: at most ten characters, all
            // digits, always fit in 64 bits, and only then is the 32-bit limit checked.
            if (val.empty() || val.size() > 10 ||
                val.find_first_not_of("0123456789") != std::string::npos ||
                std::stoull(val) > 4294967295ULL)
                bad("--seed expects an integer from 0 to 4294967295, found '" + val + "'");
            o.seed = uint32_t(std::stoull(val));
        } else if (opt == "--fps") {
            o.fps = number(opt, val, 100000);
            // number() lets 0 through, but the play loop divides by fps to time its frames.
            if (o.fps <= 0) bad("--fps expects a number above 0, found '" + val + "'");
        } else if (opt == "--until") {
            o.until = number(opt, val, 1000000);
        } else if (opt == "--keys") {
            keys_file = val;
        } else if (opt == "--set") {
            sim_setting s;
            std::string why;
            if (!sim_parse_set(val, &s, &why)) bad("--set: " + why);
            o.sets.push_back(s);
        } else if (opt == "--trace") {
            trace_file = val;
        } else if (opt == "--shot") {
            // The first colon ends the time, so the file name may hold more of them.
            size_t colon = val.find(':');
            if (colon == std::string::npos) bad("--shot expects T:FILE, found '" + val + "'");
            std::string file = val.substr(colon + 1);
            auto ends = [&](const char *ext) {
                // The length test refuses a bare ".png"; the comparison is case-sensitive, so
                // ".PNG" is refused too.
                return file.size() > 4 && file.compare(file.size() - 4, 4, ext) == 0;
            };
            if (!ends(".png") && !ends(".bmp"))
                bad("--shot: the file name must end in .png or .bmp, found '" + file + "'");
            std::string when = val.substr(0, colon);
            shots.push_back({vclock::secs(number("--shot", when, 1000000)), when, file});
        } else {
            bad("unknown option '" + opt + "'");
        }
    }

    if (!keys_file.empty()) {
        std::ifstream in(keys_file);
        if (!in) bad("cannot read the key script '" + keys_file + "'");
        std::string why;
        if (!sim_parse_keys(in, &o.keys, &why)) bad(keys_file + ": " + why);
    }

    // Opening with "w" empties an existing file here, even if the archive then fails to load.
    FILE *trace = nullptr;
    if (trace_file == "-")
        trace = stdout;
    else if (!trace_file.empty() && !(trace = std::fopen(trace_file.c_str(), "w")))
        bad("cannot write the trace file '" + trace_file + "'");

    std::string why;
    std::string dat = beside_executable("hoplark.dat");
    if (!sim_setup(dat.c_str(), &why)) {
        std::fprintf(stderr,
                     "hoplark-sim: %s (it is read from hoplark-sim's own directory, "
                     "where the build puts it)\n",
                     why.c_str());
        return 1;
    }

    // The hook holds references to main's locals, which outlive the sim_run() call below.
    o.on_frame = [&](sim_frame &f) {
        if (trace) {
            std::fprintf(trace, "{\"t\": %s, \"frame\": %lld", sim_seconds(f.seconds).c_str(),
                         (long long)f.frame);
            for (const sim_var *v : sim_traced())
                std::fprintf(trace, ", \"%s\": %lld", v->name, (long long)v->get());
            std::fputs("}\n", trace);
        }
        for (shot &s : shots) {
            // Both times are in timer units since play start. At 60 fps a shot at 0.5 s is taken
            // on frame 30, which is due at exactly that time, and one at 0.51 s on frame 31.
            // Several shots may fall on one frame.
            if (s.done || f.t < s.t) continue;
            // Set before the write, so a file that cannot be written is reported once and not
            // tried again on each later frame.
            s.done = true;
            PALETTE pal;
            get_palette(pal);
            // The option check left only two endings of four characters, so the subtraction cannot
            // wrap and whatever is not PNG is BMP.
            bool png = s.file.compare(s.file.size() - 4, 4, ".png") == 0;
            int err = png ? save_png(s.file.c_str(), buffer, pal)
                          : save_bitmap(s.file.c_str(), buffer, pal);
            if (err != 0) std::fprintf(stderr, "hoplark-sim: cannot write '%s'\n", s.file.c_str());
        }
    };

    sim_result r = sim_run(o);
    // stdout stays open because the closing line still goes there, after the trace lines when the
    // trace is "-".
    if (trace && trace != stdout) std::fclose(trace);
    // A match can end before a shot's time comes; that is only reported, and the exit status stays
    // 0.
    for (const shot &s : shots)
        if (!s.done)
            std::fprintf(stderr,
                         "hoplark-sim: no frame was drawn at or after %s s; '%s' not written\n",
                         s.when.c_str(), s.file.c_str());
    std::printf("%s\n", sim_result_json(r).c_str());
    return 0;
}
