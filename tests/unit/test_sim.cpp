// hoplark-sim as a process: its arguments, key scripts, end reasons and the promise that
// the same arguments give the same bytes.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

// What one run of the program left behind: `status` is its exit code, or -1 if the shell did not
// exit normally, and `out` and `err` hold the complete stdout and stderr.
struct run_result {
    int status;
    std::string out, err;
};

// Reads in binary so that images compare byte for byte. A file that cannot be opened gives an
// empty string rather than an error, so callers that compare two files also check the size.
std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A scratch file of this process (ctest -j runs the tests of this file side by side),
// removed when the process ends.
std::string temp(const std::string &name)
{
    // Built on the first call and destroyed at normal process exit, when its destructor deletes
    // every file registered so far.
    static struct scratch {
        std::vector<std::string> paths;
        ~scratch()
        {
            for (const std::string &p : paths) std::remove(p.c_str());
        }
    } files;
    std::string path = testing::TempDir() + "hoplark_sim_" + std::to_string(getpid()) + "_" + name;
    // The same name is asked for again and again, "out" and "err" by each run, so a path is
    // registered only the first time.
    if (std::find(files.paths.begin(), files.paths.end(), path) == files.paths.end())
        files.paths.push_back(path);
    return path;
}

std::string write_temp(const std::string &name, const std::string &text)
{
    std::string path = temp(name);
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // path is handed to another process.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Runs hoplark-sim with args (shell words) and collects its exit status and output.
run_result sim(const std::string &args)
{
    // Every run reuses these two files and the redirection truncates them, so their contents are
    // copied into the result before the next run can overwrite them.
    std::string out = temp("out"), err = temp("err");
    // Nothing is quoted here: the shell splits `args` into words, so a path or value containing
    // spaces would arrive as several arguments.
    std::string cmd = std::string(HOPLARK_SIM) + " " + args + " >" + out + " 2>" + err;
    int st = std::system(cmd.c_str());
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, slurp(out), slurp(err)};
}

// The last line of the output, the closing JSON object.
std::string last_line(const std::string &out)
{
    // Trailing newlines are skipped first. For "a\nbc\n", `end` is 3 (the c) and `start` is 1, so
    // two characters from index 2 give "bc". Without an earlier newline `start` is npos, and the
    // unsigned wraparound makes the length `end + 1`, the whole line.
    size_t end = out.find_last_not_of('\n');
    if (end == std::string::npos) return "";
    size_t start = out.rfind('\n', end);
    return out.substr(start == std::string::npos ? 0 : start + 1, end - start);
}

// The keys of the JSON objects in text ("key": ...), in order, each once, between spaces.
std::string json_keys(const std::string &text)
{
    std::vector<std::string> keys;
    // Steps from one quoted word to the next, so quotes must come in pairs with no escaped ones
    // inside. A word counts as a key only if a colon follows its closing quote directly: {"end":
    // "until", "t": 3} gives "end t", and the value "until" is passed over.
    for (size_t at = 0; (at = text.find('"', at)) != std::string::npos;) {
        size_t end = text.find('"', at + 1);
        std::string word = text.substr(at + 1, end - at - 1);
        if (text.compare(end + 1, 1, ":") == 0 &&
            std::find(keys.begin(), keys.end(), word) == keys.end())
            keys.push_back(word);
        at = end + 1;
    }
    std::string out;
    for (const std::string &k : keys) out += (out.empty() ? "" : " ") + k;
    return out;
}

} // namespace

TEST(Sim, BadArgumentsAndScriptsExitTwoWithOneLine)
{
    const struct {
        const char *args;
        const char *script; // key script passed with --keys, if any
        const char *says;   // part of the message
    } cases[] = {
        {"--players 3", nullptr, "--players expects 1 or 2"},
        {"--seed -1", nullptr, "--seed expects"},
        {"--seed 4294967296", nullptr, "--seed expects"},
        {"--fps 0", nullptr, "--fps expects"},
        {"--until soon", nullptr, "--until expects"},
        {"--seed", nullptr, "--seed needs a value"},
        {"--bogus", nullptr, "unknown option '--bogus'"},
        {"extra", nullptr, "unexpected argument"},
        {"--set nosuch=1", nullptr, "no game-state variable named 'nosuch'"},
        {"--set kills", nullptr, "expected NAME=VALUE"},
        {"--set zep_x[100001]=5", nullptr, "from 0 to 100000"},
        {"--set zep_x=5", nullptr, "is an array"},
        {"--set kills[1]=5", nullptr, "not an array"},
        {"--set tav_x=1.5", nullptr, "value of 'tav_x' must be an integer"},
        {"--set gora=256", nullptr, "from 0 to 255"},
        {"--shot 1:frame.gif", nullptr, "must end in .png or .bmp"},
        {"--shot frame.png", nullptr, "--shot expects T:FILE"},
        {"--keys /nonexistent/keys.txt", nullptr, "cannot read the key script"},
        {"", "0.5 down UP\nsoon down UP\n", "line 2: expected a time in seconds"},
        {"", "-1 down UP\n", "line 1: expected a time in seconds"},
        {"", "1 press UP\n", "line 1: expected 'down' or 'up'"},
        {"", "# jump\n\n1 down SPACE\n",
         "line 3: expected a key (LEFT RIGHT UP A D W ESC P PAUSE)"},
        {"", "1 down\n", "line 1: expected a key"},
        {"", "1 down UP now\n", "line 1: expected the end of the line"},
    };
    for (const auto &c : cases) {
        std::string args = c.args;
        if (c.script) args += " --keys " + write_temp("bad_keys.txt", c.script);
        SCOPED_TRACE(args);
        run_result r = sim(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    }
}

TEST(Sim, SameArgumentsSameBytes)
{
    std::string keys = write_temp("same_keys.txt", "# a little of everything\n"
                                                   "0.5 down RIGHT\n"
                                                   "0.7 down UP\n"
                                                   "0.9 up UP\n"
                                                   "1.2 up RIGHT\n"
                                                   "1.2 down A\n"
                                                   "1.4 down W\n"
                                                   "2 up A\n"
                                                   "2 up W\n");
    std::string args =
        "--players 2 --seed 7 --fps 50 --until 4 --set zep_zyje[1]=0 --keys " + keys + " --trace -";
    // The two runs write separate image files, so that the second cannot overwrite the first
    // before they are compared.
    run_result a = sim(args + " --shot 2:" + temp("a.bmp"));
    run_result b = sim(args + " --shot 2:" + temp("b.bmp"));
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
    // Guards against two empty or nearly empty outputs passing as equal; the image size check
    // below does the same for the pictures.
    EXPECT_GT(a.out.size(), 1000u);
    std::string shot = slurp(temp("a.bmp"));
    EXPECT_GT(shot.size(), 640u * 480u);
    EXPECT_EQ(shot, slurp(temp("b.bmp")));
    // `args` already contains --seed 7, so this relies on the later --seed taking effect.
    sim(args + " --seed 8 --shot 2:" + temp("c.bmp"));
    EXPECT_NE(shot, slurp(temp("c.bmp"))) << "another seed, another sky";
}

// The frame counts follow from the frame rate: 3 s give 180 frames and 1.5 s give 90, which is 60
// per second when --fps is absent. At 10 per second, --until 0.25 admits the frames at 0, 0.1 and
// 0.2 s, hence 3.
TEST(Sim, EndReasons)
{
    std::string esc = write_temp("esc_keys.txt", "1.5 down ESC\n");
    const struct {
        std::string args;
        const char *end; // the start of the closing line
    } cases[] = {
        {"--until 3 --set zep_zyje[1]=0", R"({"end": "until", "t": 3, "frames": 180, )"},
        {"--fps 10 --until 0.25", R"({"end": "until", "t": 0.25, "frames": 3, )"},
        {"--keys " + esc, R"({"end": "escape", "t": 1.5, "frames": 90, )"},
        {"--set tav_zyje=0", R"({"end": "death", "t": 0, "frames": 0, )"},
        // Coins -101 after frame 0; frame 1's coin rule marks player 1 dead.
        {"--set bonus_points=-100", R"({"end": "coins", "t": 0.033333, "frames": 2, )"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        run_result r = sim(c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        // `rfind` with position 0 can match only at the start, so this is a prefix test; the
        // fields after `frames` are left open.
        EXPECT_EQ(last_line(r.out).rfind(c.end, 0), 0u) << last_line(r.out);
    }
}

TEST(Sim, TraceShowsSettingsFromTheFirstFrame)
{
    // At 60 frames per second, 0.05 s is exactly when frame 3 would fall, so only frames 0, 1 and
    // 2 are traced.
    run_result r = sim("--until 0.05 --set tav_x=100 --set zep_x[1]=600 --trace -");
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string first;
    std::getline(lines, first);
    EXPECT_EQ(first.rfind(R"({"t": 0, "frame": 0, "tav_x": 100, )", 0), 0u) << first;
    int n = 0;
    for (std::string line; std::getline(lines, line);) n++;
    EXPECT_EQ(n, 3) << "frames 1 and 2, then the closing line";
}

// The fields of the trace and closing lines, as their readers expect them, and the closing
// line's fields as --help names them.
TEST(Sim, TraceAndClosingLinesKeepTheirFieldsInOrder)
{
    // Compared as one string, so a field that is added, dropped, renamed or moved fails the test.
    const std::string trace =
        "t frame tav_x tav_y gora skocz_y lewo klatka fen_x fen_y gora_fen skocz_y_fen lewo_fen "
        "tav_zyje fen_zyje ktory kills czas punkty combo combo_max bonus_points multikill_max "
        "multijumpkill_max jumpkill jumpkill_max jumpkill_pokaz multik_t multijumpk_t jumpk_t "
        "tramp tramp2 zep_die_x zep_die_y";
    const std::string closing = "end t frames kills czas punkty combo_max bonus_points ktory";
    // 0.01 s is shorter than one frame, so frame 0 is the only one traced.
    run_result r = sim("--until 0.01 --trace -");
    ASSERT_EQ(r.status, 0) << r.err;
    // Cut at the first newline to keep the closing line's keys out of the list.
    EXPECT_EQ(json_keys(r.out.substr(0, r.out.find('\n'))), trace);
    EXPECT_EQ(json_keys(last_line(r.out)), closing);
    run_result help = sim("--help");
    ASSERT_EQ(help.status, 0);
    // Searches only from "Last on stdout" onwards, so keys quoted earlier in the help do not
    // count. If that phrase disappears, `substr` throws and the test fails.
    EXPECT_EQ(json_keys(help.out.substr(help.out.find("Last on stdout"))), closing) << help.out;
}

// A match paused at any moment for any span, by P or Pause held over a frame, goes on as
// if it had not been: the same frames of play, state for state (the trace counts only
// frames of play, and the clock stood still), shots and the same end, in both modes. The
// keys after the pause come later by the span, as a player's would.
TEST(Sim, APauseAtAnyMomentForAnySpanChangesNothingOfTheMatch)
{
    const std::string keys = slurp(std::string(HOPLARK_SOURCE_DIR) + "/packaging/screenshot.keys");
    const struct {
        int players;
        const char *fps;
        double moment, span; // the span two frames or more, a whole number of them
        const char *key;
    } cases[] = {
        {2, "50", 0.01, 0.04, "P"}, {2, "50", 3.33, 0.5, "PAUSE"}, {2, "50", 7.77, 13.5, "P"},
        {1, "40", 2.01, 0.05, "P"}, {1, "40", 5.5, 2.0, "PAUSE"},  {2, "40", 0.9, 60, "P"},
        {1, "50", 11.0, 0.14, "P"}, {2, "50", 19.99, 1.0, "P"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.players) + " players at " + c.fps + " fps, paused at " +
                     std::to_string(c.moment) + " s for " + std::to_string(c.span) + " s");
        // The same script with the pause in it: every event from the moment on later by the
        // span, the key held a frame at both ends of the pause (one pass sees each).
        std::istringstream in(keys);
        std::ostringstream paused;
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#') continue;
            double t = std::stod(line);
            char when[32];
            std::snprintf(when, sizeof when, "%.4f", t >= c.moment ? t + c.span : t);
            paused << when << line.substr(line.find(' ')) << "\n";
        }
        for (double at : {c.moment, c.moment + c.span})
            paused << at << " down " << c.key << "\n"
                   << at + 1 / std::stod(c.fps) << " up " << c.key << "\n";
        const std::string plain_file = write_temp("plain.keys", keys),
                          paused_file = write_temp("paused.keys", paused.str());
        const std::string args = std::string("--players ") + std::to_string(c.players) +
                                 " --seed 4 --fps " + c.fps + " --until 40 --trace - --keys ";
        const run_result plain = sim(args + plain_file), with_pause = sim(args + paused_file);
        ASSERT_EQ(plain.status, 0) << plain.err;
        ASSERT_EQ(with_pause.status, 0) << with_pause.err;
        EXPECT_GT(std::count(plain.out.begin(), plain.out.end(), '\n'), 50);
        EXPECT_TRUE(plain.out == with_pause.out) << "plain ends " << last_line(plain.out)
                                                 << "\npaused ends " << last_line(with_pause.out);
    }
}
