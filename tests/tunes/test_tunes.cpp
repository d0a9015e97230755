// The tunes rendered for the browser by assets/tools/render_tune: Allegro's synthesiser on
// the renderer's own clock gives the same bytes on every render, sounds for as long as the
// desktop's player plays the tune, and a looped tune's turn joins its own start without a
// click.
#include "objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

constexpr long RATE = 44100;
constexpr long GAME_FRAME = RATE / 60; // a frame of the game at 60 frames a second

// The game's two tunes: the match's tune loops, the closing tune plays once.
struct game_tune {
    int object;
    bool loop;
};
constexpr game_tune game_tunes[] = {{OBJ_TUNE, true}, {OBJ_END, false}};

struct wav {
    std::vector<unsigned char> bytes;
    std::vector<int16_t> samples; // interleaved left, right
    long frames() const { return long(samples.size() / 2); }
    int16_t at(long frame, int channel) const { return samples[size_t(frame * 2 + channel)]; }
};

unsigned le(const std::vector<unsigned char> &b, size_t at, int n)
{
    unsigned v = 0;
    for (int i = n - 1; i >= 0; i--) v = v << 8 | b[at + size_t(i)];
    return v;
}

// Reads a renderer's WAV: 16-bit PCM stereo at 44100 Hz, a 44-byte header.
wav read_wav(const std::string &path)
{
    wav w;
    std::ifstream in(path, std::ios::binary);
    w.bytes.assign(std::istreambuf_iterator<char>(in), {});
    EXPECT_GE(w.bytes.size(), 44u) << path;
    if (w.bytes.size() < 44) return w;
    EXPECT_EQ(std::string(w.bytes.begin(), w.bytes.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(w.bytes.begin() + 8, w.bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le(w.bytes, 20, 2), 1u); // PCM
    EXPECT_EQ(le(w.bytes, 22, 2), 2u);
    EXPECT_EQ(le(w.bytes, 24, 4), unsigned(RATE));
    EXPECT_EQ(le(w.bytes, 34, 2), 16u);
    EXPECT_EQ(std::string(w.bytes.begin() + 36, w.bytes.begin() + 40), "data");
    EXPECT_EQ(le(w.bytes, 40, 4), w.bytes.size() - 44);
    for (size_t i = 44; i + 1 < w.bytes.size(); i += 2)
        w.samples.push_back(int16_t(le(w.bytes, i, 2)));
    return w;
}

// Each test renders into a folder of its own, removed afterwards.
class Tunes : public ::testing::Test
{
  protected:
    std::filesystem::path dir;

    void SetUp() override
    {
        std::string t = (std::filesystem::temp_directory_path() / "hoplark-tunes-XXXXXX").string();
        ASSERT_NE(mkdtemp(t.data()), nullptr) << std::strerror(errno);
        dir = t;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Renders IN (a MIDI file, or object K of the game's archive) with the renderer.
    wav render(const std::string &out, bool loop, int object, const std::string &in = HOPLARK_DAT)
    {
        const std::string path = (dir / out).string();
        std::string cmd = std::string("'") + HOPLARK_RENDER_TUNE + "'";
        if (loop) cmd += " --loop";
        if (object >= 0) cmd += " --object " + std::to_string(object);
        cmd += std::string(" '") + HOPLARK_PATCHES + "' '" + in + "' '" + path + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return read_wav(path);
    }
};

// A MIDI file's length as Allegro's player times it, in frames at 44100 Hz, and as the file
// means it, in seconds. The player counts in timer ticks (1193181 a second) and truncates:
// a tick of the tune lasts (tempo / 1000) * 1193 / divisions timer ticks, so it plays some
// 0.1 % fast at 105 beats a minute.
struct midi_length {
    long allegro_frames = 0;
    double seconds = 0;
};

long var_len(const std::vector<unsigned char> &b, size_t &p)
{
    long v = 0;
    do v = v << 7 | (b[p] & 0x7f);
    while (b[p++] & 0x80);
    return v;
}

midi_length length_of(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> b(std::istreambuf_iterator<char>(in), {});
    midi_length m;
    if (b.size() < 14 || std::string(b.begin(), b.begin() + 4) != "MThd") {
        ADD_FAILURE() << path << " is no MIDI file";
        return m;
    }
    const long divisions = long(b[12]) << 8 | b[13];
    long end = 0, tempo = 500000; // 120 beats a minute until told otherwise
    for (size_t p = 14; p + 8 <= b.size();) {
        const size_t len =
            size_t(b[p + 4]) << 24 | size_t(b[p + 5]) << 16 | size_t(b[p + 6]) << 8 | b[p + 7];
        size_t q = p + 8;
        const size_t track_end = q + len;
        long ticks = 0;
        unsigned char status = 0;
        while (q < track_end) {
            ticks += var_len(b, q);
            if (b[q] & 0x80) status = b[q++];
            if (status == 0xff) {
                const unsigned char type = b[q++];
                const long n = var_len(b, q);
                if (type == 0x51) tempo = long(b[q]) << 16 | long(b[q + 1]) << 8 | b[q + 2];
                q += size_t(n);
                if (type == 0x2f) break;
            } else if (status == 0xf0 || status == 0xf7) {
                q += size_t(var_len(b, q));
            } else {
                q += (status >> 4 == 0xc || status >> 4 == 0xd) ? 1 : 2;
            }
        }
        end = std::max(end, ticks);
        p = track_end;
    }
    // The game's tunes set one tempo, at their start.
    const long long timer_ticks = (long long)end * ((tempo / 1000) * (1193181 / 1000) / divisions);
    m.allegro_frames = long(timer_ticks * RATE / 1193181);
    m.seconds = double(end) * tempo / 1e6 / divisions;
    return m;
}

std::string staged_midi(int object)
{
    return std::string(HOPLARK_STAGE) + "/" + archive_objects[object].name + ".mid";
}

double rms(const wav &w, int channel)
{
    double sum = 0;
    for (long f = 0; f < w.frames(); f++) sum += double(w.at(f, channel)) * w.at(f, channel);
    return w.frames() ? std::sqrt(sum / double(w.frames())) : 0;
}

// The jump from the last frame of a loop's turn (its first `frames`) to its first, and the
// largest jump between neighbouring frames within 10 ms on either side of that seam, for a
// channel. A click is a seam jump beyond what the sound does around it.
struct seam {
    int jump, largest_near;
};

seam seam_of(const wav &w, long frames, int channel)
{
    const long near = RATE / 100;
    seam s{std::abs(w.at(0, channel) - w.at(frames - 1, channel)), 0};
    for (long f = frames - near; f < frames - 1; f++)
        s.largest_near =
            std::max(s.largest_near, std::abs(w.at(f + 1, channel) - w.at(f, channel)));
    for (long f = 0; f < near; f++)
        s.largest_near =
            std::max(s.largest_near, std::abs(w.at(f + 1, channel) - w.at(f, channel)));
    return s;
}

bool joins_without_a_click(const wav &w, long frames)
{
    for (int channel : {0, 1}) {
        const seam s = seam_of(w, frames, channel);
        if (s.jump > s.largest_near) {
            std::printf("channel %d: a jump of %d across the seam, at most %d near it\n", channel,
                        s.jump, s.largest_near);
            return false;
        }
    }
    return true;
}

// A small MIDI file that shows what a loop's seam needs: a beat's rest, then a note on the
// electric piano (one of the match tune's instruments, so patches.dat has it) held to the
// end. Looped, the note let go at the end rings on into the rest.
void write_ringing_note(const std::string &path)
{
    const unsigned char track[] = {0x00, 0xff, 0x51, 0x03, 0x07,
                                   0xa1, 0x20,             // tempo: 120 beats a minute
                                   0x00, 0xc0, 0x04,       // electric piano
                                   0x60, 0x90, 0x3c, 0x64, // a beat (96 ticks) later, middle C on
                                   0x83, 0x00, 0x80, 0x3c, 0x00, // 384 ticks later off
                                   0x00, 0xff, 0x2f, 0x00};      // the end
    std::ofstream out(path, std::ios::binary);
    const unsigned char header[] = {'M', 'T', 'h', 'd', 0,   0,   0,   6, 0, 0, 0,
                                    1,   0,   96,  'M', 'T', 'r', 'k', 0, 0, 0, sizeof track};
    out.write(reinterpret_cast<const char *>(header), sizeof header);
    out.write(reinterpret_cast<const char *>(track), sizeof track);
}

} // namespace

TEST_F(Tunes, TwoRendersAreTheSameBytes)
{
    for (const game_tune &t : game_tunes) {
        SCOPED_TRACE(archive_objects[t.object].name);
        const wav a = render("a.wav", t.loop, t.object);
        const wav b = render("b.wav", t.loop, t.object);
        ASSERT_GT(a.frames(), 0);
        EXPECT_TRUE(a.bytes == b.bytes);
    }
}

TEST_F(Tunes, SoundForTheLengthTheDesktopPlays)
{
    for (const game_tune &t : game_tunes) {
        SCOPED_TRACE(archive_objects[t.object].name);
        const wav w = render("tune.wav", t.loop, t.object);
        const midi_length m = length_of(staged_midi(t.object));
        std::printf("%s: %ld frames rendered, %ld as Allegro plays it, %.0f as written\n",
                    archive_objects[t.object].name, w.frames(), m.allegro_frames, m.seconds * RATE);
        // A looped turn is exactly the tune; a tune played once rings out after its end.
        EXPECT_GE(w.frames(), m.allegro_frames - GAME_FRAME);
        EXPECT_LE(w.frames(), m.allegro_frames + (t.loop ? GAME_FRAME : RATE));
        // Both sides sound (well above -40 dBFS), and nothing clips.
        for (int channel : {0, 1}) {
            EXPECT_GT(rms(w, channel), 300) << "channel " << channel;
            const auto [lo, hi] = std::minmax_element(w.samples.begin(), w.samples.end());
            EXPECT_GT(*lo, -32768);
            EXPECT_LT(*hi, 32767);
        }
    }
}

TEST_F(Tunes, ALoopedTurnJoinsItsStartWithoutAClick)
{
    // The match's tune, as it ships.
    const wav tune = render("tune.wav", true, OBJ_TUNE);
    ASSERT_GT(tune.frames(), RATE);
    EXPECT_TRUE(joins_without_a_click(tune, tune.frames()));

    // A note that rings past the end: with what rings on mixed into the turn's start it
    // joins; cut off at the end instead, it clicks.
    const std::string midi = (dir / "ringing.mid").string();
    write_ringing_note(midi);
    const wav turn = render("turn.wav", true, -1, midi);
    const wav once = render("once.wav", false, -1, midi);
    ASSERT_GT(turn.frames(), RATE);
    ASSERT_GT(once.frames(), turn.frames() + RATE / 50)
        << "the note no longer rings on after its end (is program 4 still in patches.dat?)";
    EXPECT_GT(rms(turn, 0), 300);
    EXPECT_TRUE(joins_without_a_click(turn, turn.frames()));
    EXPECT_FALSE(joins_without_a_click(once, turn.frames())) << "the tail cut off";
}
