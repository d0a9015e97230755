// render_tune: renders one of the game's tunes to a WAV file with Allegro's own synthesiser
// and the build's patch set, as the desktop game plays it, for players that have no MIDI
// synthesiser (the browser).
//
//   render_tune [--loop] [--object K] PATCHES.dat IN OUT.wav
//
// IN is a MIDI file, or with --object the game's archive, whose object K (a tune) is
// rendered. The WAV is 16-bit signed stereo at 44100 Hz, the desktop's mix, and starts at
// the tune's first tick.
//
// --loop: the game plays the tune looped. Allegro's player then lets every note go at the
// tune's end and starts it again at once, so the notes let go ring on into the next turn.
// The WAV is one turn, exactly the tune's length, with what rings on past the end mixed
// into its start: played looped, it joins without a gap or a click. Without --loop the tune
// is played once and the WAV goes on until its last note has rung out.
//
// Two renders of the same tune are the same bytes.
#include "tune_synth.h"

#include "sound_mix.h" // the game's volumes

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// One turn of the loop, from the first tick to the end; whatever rings on past the end is
// added to the turn's start (wrapping, however long it rings).
static std::vector<int16_t> loop_turn(const tune_play &p)
{
    const size_t first = size_t(p.start) * TUNE_CHANNELS;
    const size_t length = size_t(p.end - p.start) * TUNE_CHANNELS;
    std::vector<int16_t> turn(p.samples.begin() + long(first),
                              p.samples.begin() + long(first + length));
    for (size_t i = first + length; i < p.samples.size(); i++) {
        int16_t &s = turn[(i - first) % length];
        s = int16_t(std::clamp(s + p.samples[i], -32768, 32767));
    }
    return turn;
}

static void put16(std::FILE *f, unsigned v)
{
    std::fputc(int(v & 0xff), f);
    std::fputc(int(v >> 8 & 0xff), f);
}

static void put32(std::FILE *f, unsigned long v)
{
    put16(f, unsigned(v & 0xffff));
    put16(f, unsigned(v >> 16 & 0xffff));
}

static bool write_wav(const char *path, const std::vector<int16_t> &samples)
{
    std::FILE *f = std::fopen(path, "wb");
    if (!f) return false;
    const unsigned long data = samples.size() * 2;
    std::fputs("RIFF", f);
    put32(f, 36 + data);
    std::fputs("WAVEfmt ", f);
    put32(f, 16);
    put16(f, 1); // PCM
    put16(f, TUNE_CHANNELS);
    put32(f, TUNE_RATE);
    put32(f, TUNE_RATE * TUNE_CHANNELS * 2UL);
    put16(f, TUNE_CHANNELS * 2);
    put16(f, 16);
    std::fputs("data", f);
    put32(f, data);
    for (int16_t s : samples) put16(f, unsigned(uint16_t(s)));
    const bool written = !std::ferror(f);
    return std::fclose(f) == 0 && written;
}

static int usage()
{
    std::fprintf(stderr, "usage: render_tune [--loop] [--object K] PATCHES.dat IN OUT.wav\n");
    return 2;
}

int main(int argc, char **argv)
{
    bool loop = false;
    int object = -1;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; i++) {
        if (std::strcmp(argv[i], "--loop") == 0)
            loop = true;
        else if (std::strcmp(argv[i], "--object") == 0 && i + 1 < argc)
            object = std::atoi(argv[++i]);
        else
            return usage();
    }
    if (argc - i != 3) return usage();
    const char *patches = argv[i], *in = argv[i + 1], *out = argv[i + 2];

    if (!synth_start(patches, SOUND_EFFECTS_VOLUME, SOUND_MUSIC_VOLUME)) return 1;
    DATAFILE *archive = nullptr;
    MIDI *tune = nullptr;
    if (object >= 0) {
        archive = load_datafile(in);
        int count = 0;
        while (archive && archive[count].type != DAT_END) count++;
        if (object < count && archive[object].type == DAT_MIDI)
            tune = static_cast<MIDI *>(archive[object].dat);
    } else {
        tune = load_midi(in);
    }
    if (!tune) {
        std::fprintf(stderr, "render_tune: no tune in %s\n", in);
        return 1;
    }

    const tune_play play = synth_play(tune);
    if (play.samples.empty()) return 1;
    const std::vector<int16_t> wav =
        loop ? loop_turn(play)
             : std::vector<int16_t>(play.samples.begin() + play.start * TUNE_CHANNELS,
                                    play.samples.end());
    if (!write_wav(out, wav)) {
        std::fprintf(stderr, "render_tune: cannot write %s\n", out);
        return 1;
    }

    if (archive)
        unload_datafile(archive);
    else
        destroy_midi(tune);
    synth_stop();
    return 0;
}
