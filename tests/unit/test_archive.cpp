// The asset archive as the game loads it: the objects in their fixed order, their
// names, types and formats, the transparency rules of the pictures, the tunes' timing,
// and the checks that refuse a damaged archive or a damaged executable.
#include "archive.h"
#include "fnv1a.h"
#include "simmatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace
{

// How a picture's pixels must look.
enum class look {
    none,       // not a picture
    opaque,     // no mask colour at all (copied with blit)
    scenery,    // opaque, sky colour at the top corners, something standing on the bottom row
    corners,    // all four corners are mask colour
    jump,       // top-right corner opaque, the other three mask colour
    enemy,      // corners masked; left-right symmetric but for the feet
    squashed,   // rows 0-15 all mask colour, every row 16-31 has an opaque pixel
    tramp_rest, // boards in rows 0-3 and 44-47 fully opaque, gaps between
    tramp_down, // rows 0-15 all mask colour, boards in rows 16-19 and 44-47 fully opaque
};

// One expected archive entry. The sizes are compared for DAT_BITMAP rows, so the other types leave
// them at 0.
struct object_row {
    const char *name;
    int type;
    int w, h;
    look rule;
};

// A row's position is the object's index in the archive, so a row added or moved here must match
// the same change in the archive. A name alone does not identify an object: "tavek" is both a tune
// and a picture.
const object_row objects[] = {
    {"die", DAT_SAMPLE, 0, 0, look::none},
    {"go", DAT_SAMPLE, 0, 0, look::none},
    {"jump", DAT_SAMPLE, 0, 0, look::none},
    {"kill", DAT_SAMPLE, 0, 0, look::none},
    {"tramp", DAT_SAMPLE, 0, 0, look::none},
    {"end", DAT_MIDI, 0, 0, look::none},
    {"tavek", DAT_MIDI, 0, 0, look::none},
    {"font1", DAT_FONT, 0, 0, look::none},
    {"font2", DAT_FONT, 0, 0, look::none},
    {"brick", DAT_BITMAP, 32, 32, look::opaque},
    {"chmur", DAT_BITMAP, 64, 46, look::corners},
    {"zepka", DAT_BITMAP, 32, 32, look::enemy},
    {"zepka_d", DAT_BITMAP, 32, 32, look::squashed},
    {"fenlo", DAT_BITMAP, 32, 32, look::corners},
    {"fenlo_g", DAT_BITMAP, 32, 32, look::corners},
    {"fenlo_j", DAT_BITMAP, 32, 32, look::jump},
    {"tavek", DAT_BITMAP, 32, 32, look::corners},
    {"tavek_g", DAT_BITMAP, 32, 32, look::corners},
    {"tavek_j", DAT_BITMAP, 32, 32, look::jump},
    {"p_coin", DAT_BITMAP, 32, 32, look::corners},
    {"p_zepka", DAT_BITMAP, 32, 32, look::corners},
    {"p_tavek", DAT_BITMAP, 32, 32, look::corners},
    {"p_points", DAT_BITMAP, 32, 32, look::corners},
    {"p_time", DAT_BITMAP, 32, 32, look::corners},
    {"tlo1", DAT_BITMAP, 160, 68, look::scenery},
    {"tlo2", DAT_BITMAP, 130, 32, look::scenery},
    {"tramp0", DAT_BITMAP, 32, 48, look::tramp_rest},
    {"tramp1", DAT_BITMAP, 32, 48, look::tramp_down},
    {"GrabberInfo", DAT_ID('i', 'n', 'f', 'o'), 0, 0, look::none},
};

// The mask value depends on the bitmap's colour depth, so it is asked of the bitmap instead of
// being compared with a constant.
bool is_mask(BITMAP *b, int x, int y)
{
    return getpixel(b, x, y) == bitmap_mask_color(b);
}

// Compares by component. getr, getg and getb unpack a value at the current colour depth, so both
// values must have been made at that depth.
bool same_colour(int a, int b)
{
    return getr(a) == getr(b) && getg(a) == getg(b) && getb(a) == getb(b);
}

// makecol rounds the sky colour to the current depth just as loading rounded the picture. In
// 16-bit colour 128, 192, 192 becomes the fields 16, 48, 24 on both sides, so an exact comparison
// works.
bool is_sky(BITMAP *b, int x, int y)
{
    return same_colour(getpixel(b, x, y), makecol(128, 192, 192));
}

int masked_in_row(BITMAP *b, int y)
{
    int n = 0;
    for (int x = 0; x < b->w; ++x) n += is_mask(b, x, y);
    return n;
}

// Both end rows are included: rows 0 to 15 of a picture 32 wide give 16 * 32 = 512 when they are
// wholly masked.
int masked_in_rows(BITMAP *b, int y0, int y1)
{
    int n = 0;
    for (int y = y0; y <= y1; ++y) n += masked_in_row(b, y);
    return n;
}

// Checks one picture against its rule; an empty string when it holds.
std::string check_look(BITMAP *b, look rule)
{
    const int r = b->w - 1, bot = b->h - 1;
    const bool tl = is_mask(b, 0, 0), tr = is_mask(b, r, 0), bl = is_mask(b, 0, bot),
               br = is_mask(b, r, bot);
    switch (rule) {
    case look::none:
        return "";
    case look::opaque:
        return masked_in_rows(b, 0, bot) == 0 ? "" : "has mask-colour pixels";
    case look::scenery: {
        if (masked_in_rows(b, 0, bot) != 0) return "has mask-colour pixels";
        if (!is_sky(b, 0, 0) || !is_sky(b, r, 0)) return "top corners are not the sky colour";
        int ground = 0;
        // Anything but sky counts as standing on the ground, and it must fill more than half the
        // row: a picture 160 wide needs at least 81 such pixels, and 80 fails.
        for (int x = 0; x < b->w; ++x) ground += !is_sky(b, x, bot);
        return ground > b->w / 2 ? "" : "does not stand on its bottom row";
    }
    case look::corners:
        return tl && tr && bl && br ? "" : "a corner is not mask colour";
    case look::jump:
        return tl && !tr && bl && br ? "" : "corners are not: top-right opaque, others masked";
    // Rows are read from the top, and body_rows stops growing at the first asymmetric row, which
    // is taken as the start of the feet. Empty rows are symmetric but do not count. With 4 empty
    // rows, 22 symmetric ones and then the feet, body_rows is 22 and the picture passes; an
    // asymmetric row near the top leaves it under 16.
    case look::enemy: {
        if (!(tl && tr && bl && br)) return "a corner is not mask colour";
        int body_rows = 0, asymmetric_rows = 0;
        for (int y = 0; y < b->h; ++y) {
            bool sym = true;
            for (int x = 0; x < b->w / 2; ++x)
                sym = sym && same_colour(getpixel(b, x, y), getpixel(b, r - x, y));
            if (!sym)
                ++asymmetric_rows;
            else if (asymmetric_rows == 0 && masked_in_row(b, y) < b->w)
                ++body_rows;
        }
        // The walk needs a picture that differs from its mirror image. Without an asymmetric row
        // both steps would look the same.
        if (asymmetric_rows == 0) return "is fully symmetric: mirroring it shows no step";
        return body_rows >= 16 ? "" : "its body is not symmetric";
    }
    case look::squashed:
        if (masked_in_rows(b, 0, 15) != 16 * b->w) return "has opaque pixels in rows 0-15";
        for (int y = 16; y < b->h; ++y)
            if (masked_in_row(b, y) == b->w) return "row " + std::to_string(y) + " is empty";
        // The top corners are already known to be masked from the test of rows 0-15, so this
        // decides on the bottom two.
        return tl && tr && bl && br ? "" : "a corner is not mask colour";
    case look::tramp_rest:
        // The counts serve as conditions: a single masked pixel in either board is a gap.
        if (masked_in_rows(b, 0, 3) || masked_in_rows(b, 44, 47)) return "a board has gaps";
        return masked_in_rows(b, 4, 43) > 0 ? "" : "nothing between the boards";
    case look::tramp_down:
        if (masked_in_rows(b, 0, 15) != 16 * b->w) return "rows 0-15 are not clear";
        // The lower board stays where it is at rest, while the upper one must lie exactly 16 rows
        // further down.
        if (masked_in_rows(b, 16, 19) || masked_in_rows(b, 44, 47)) return "a board has gaps";
        return masked_in_rows(b, 20, 43) > 0 ? "" : "nothing between the boards";
    }
    return "unknown rule";
}

} // namespace

TEST(Archive, ObjectsInOrderWithNamesTypesAndPictureRules)
{
    std::string why;
    ASSERT_TRUE(sim_setup(HOPLARK_DAT, &why)) << why;
    const int n = int(std::size(objects));
    // The loop below indexes both tables with i, so their lengths must agree before it starts.
    ASSERT_EQ(n, int(OBJ_COUNT));
    for (int i = 0; i < n; ++i) {
        const object_row &o = objects[i];
        SCOPED_TRACE(std::string("object ") + std::to_string(i) + " " + o.name);
        // Stops at a terminator that comes too early, because the entries after it are not part of
        // the archive.
        ASSERT_NE(data[i].type, DAT_END);
        EXPECT_STREQ(get_datafile_property(&data[i], DAT_NAME), o.name);
        // This has to be fatal: the cast below reads dat as a BITMAP on the strength of the type.
        ASSERT_EQ(data[i].type, o.type);
        // The game's sound plays objects 0 ... OBJ_SAMPLES - 1, and they are the samples.
        EXPECT_EQ(i < OBJ_SAMPLES, o.type == DAT_SAMPLE);
        if (o.type != DAT_BITMAP) continue;
        BITMAP *b = static_cast<BITMAP *>(data[i].dat);
        // Sizes are settled before check_look runs, because its rules name fixed rows, such as
        // 44-47 of a trampoline.
        ASSERT_EQ(b->w, o.w);
        ASSERT_EQ(b->h, o.h);
        EXPECT_EQ(check_look(b, o.rule), "");
    }
    // Together with the checks in the loop, this shows that the archive ends right after the last
    // expected object.
    EXPECT_EQ(data[n].type, DAT_END);
}

TEST(Archive, PicturesKeepArtColoursAwayFromTheMask)
{
    std::string why;
    ASSERT_TRUE(sim_setup(HOPLARK_DAT, &why)) << why;
    // The game shows pictures in 16-bit colour, where a colour near magenta becomes the
    // mask colour and vanishes: read the stored 24-bit colours to find such pixels.
    set_color_depth(24);
    // load_datafile converts pictures to the depth set at that moment, so this second copy keeps
    // the 24-bit values while `data` stays as it was.
    DATAFILE *raw = load_datafile(HOPLARK_DAT);
    // The depth goes back before the assertion below, so that even a failed load does not leave
    // the later tests at 24 bits.
    set_color_depth(16);
    ASSERT_TRUE(raw);
    for (int i = 0; i < OBJ_GRABBER_INFO; ++i) {
        if (raw[i].type != DAT_BITMAP) continue;
        BITMAP *b = static_cast<BITMAP *>(raw[i].dat);
        int near = 0;
        for (int y = 0; y < b->h; ++y)
            for (int x = 0; x < b->w; ++x) {
                const int c = getpixel(b, x, y);
                // The current depth is 16 again, so the plain getr would unpack these values
                // wrongly; the 24-bit variants do not depend on it.
                const int r = getr24(c), g = getg24(c), bl = getb24(c);
                // Exact magenta is the mask itself and is allowed.
                if (r == 255 && g == 0 && bl == 255) continue;
                // Catches what rounding would merge with the mask: 250, 3, 249 becomes the 16-bit
                // fields 31, 0, 31, the same as magenta. The limits are wider than rounding needs,
                // so 210, 70, 210 is counted too.
                near += r > 200 && g < 80 && bl > 200;
            }
        EXPECT_EQ(near, 0) << objects[i].name << " has colours near the mask colour";
    }
    unload_datafile(raw);
}

TEST(Archive, PropertiesAreOnlyNamesAndTheSettingsRecord)
{
    std::string why;
    ASSERT_TRUE(sim_setup(HOPLARK_DAT, &why)) << why;
    // Grabber leftovers (file names, dates) would make builds differ: only NAME remains.
    for (int i = 0; i < OBJ_GRABBER_INFO; ++i) {
        int props = 0;
        // A property list ends with an entry of type DAT_END, and the pointer is tested first in
        // case there is no list.
        for (DATAFILE_PROPERTY *p = data[i].prop; p && p->type != DAT_END; ++p) {
            EXPECT_EQ(p->type, DAT_NAME) << "object " << i;
            ++props;
        }
        EXPECT_EQ(props, 1) << "object " << i;
    }
    const std::pair<const char *, const char *> settings[] = {
        {"BACK", "n"}, {"DITH", "n"}, {"PACK", "2"},  {"RELF", "n"},
        {"SORT", "n"}, {"TRAN", "n"}, {"XGRD", "16"}, {"YGRD", "16"},
    };
    // The settings object carries its own name besides the settings, so NAME belongs to the
    // expected set.
    std::set<int> want = {DAT_NAME};
    for (const auto &[key, value] : settings) {
        // A property id packs four characters, so each key in the table must have at least four.
        int id = DAT_ID(key[0], key[1], key[2], key[3]);
        want.insert(id);
        EXPECT_STREQ(get_datafile_property(&data[OBJ_GRABBER_INFO], id), value) << key;
    }
    std::set<int> have;
    for (DATAFILE_PROPERTY *p = data[OBJ_GRABBER_INFO].prop; p && p->type != DAT_END; ++p)
        have.insert(p->type);
    // The loop over the settings finds missing or wrong values; comparing the sets also finds a
    // property that nobody expects.
    EXPECT_EQ(have, want);
}

TEST(Archive, SamplesAre16BitMono44100WithExactLengths)
{
    std::string why;
    ASSERT_TRUE(sim_setup(HOPLARK_DAT, &why)) << why;
    // In the order of objects 0 to 4. At 44100 Hz the first, 16128 frames, lasts about 0.37 s and
    // the second, 44549, about 1.01 s.
    const unsigned long frames[] = {16128, 44549, 26835, 10811, 23827};
    for (int i = 0; i < 5; ++i) {
        const SAMPLE *s = static_cast<const SAMPLE *>(data[i].dat);
        SCOPED_TRACE(objects[i].name);
        EXPECT_EQ(s->bits, 16);
        EXPECT_EQ(s->stereo, 0);
        EXPECT_EQ(s->freq, 44100);
        EXPECT_EQ(s->len, frames[i]);
        // Allegro keeps 16-bit samples unsigned, centred on 0x8000
        const unsigned short *pcm = static_cast<const unsigned short *>(s->data);
        // a clean start and end: no click when the sample starts or stops
        EXPECT_NEAR(int(pcm[0]) - 0x8000, 0, 8);
        EXPECT_NEAR(int(pcm[s->len - 1]) - 0x8000, 0, 8);
        // loud, but never clipped, and centred: no DC offset
        int peak = 0;
        double sum = 0;
        for (unsigned long k = 0; k < s->len; ++k) {
            const int v = int(pcm[k]) - 0x8000;
            peak = std::max(peak, std::abs(v));
            sum += v;
        }
        // Integer arithmetic sets the limits: the peak must lie between 16384 and 31127.
        EXPECT_LT(peak, 32767 * 95 / 100) << "clips or nearly";
        EXPECT_GT(peak, 32767 / 2) << "too quiet";
        // The mean of all frames may be at most about 65 steps away from the centre.
        EXPECT_LT(std::abs(sum / double(s->len)), 32768 * 0.002) << "DC offset";
    }
}

namespace
{

// What scan gathers over all tracks of a tune. The value -1 means that no such event was seen,
// which tick 0 could not express.
struct tune_facts {
    int tracks = 0;              // non-empty tracks
    long tempo = -1;             // microseconds per quarter note
    std::set<int> note_channels; // channels with note-on events
    long end_ticks = 0;          // the longest track's length
    long first_on = -1;          // the first note-on
    long last_off = 0;           // the last note-off (or note-on with velocity 0)
};

// Reads a MIDI variable-length number and leaves p on the byte after it. Each byte gives 7 bits,
// high part first, and a set top bit means that another follows: 0x81 0x48 is 1 * 128 + 72 = 200.
long var_len(const unsigned char *&p)
{
    long v = 0;
    do v = (v << 7) | (*p & 0x7f);
    while (*p++ & 0x80);
    return v;
}

// Walks the events of each track. Times in a track are deltas, so ticks starts again at 0 for each
// one, and the results are the earliest or latest over all tracks. When there are several tempo
// events, the last one read stays.
tune_facts scan(const MIDI *m)
{
    tune_facts f;
    for (int t = 0; t < MIDI_TRACKS; ++t) {
        if (!m->track[t].data || m->track[t].len <= 0) continue;
        ++f.tracks;
        const unsigned char *p = m->track[t].data, *end = p + m->track[t].len;
        long ticks = 0;
        unsigned char status = 0;
        while (p < end) {
            ticks += var_len(p);
            // Running status: a byte without the top bit is already data, and the previous status
            // still holds. After 90 3c 64, the bytes 3c 00 following the next delta are another
            // event of status 90, here with velocity 0, which counts as a note-off.
            if (*p & 0x80) status = *p++;
            if (status == 0xff) {
                unsigned char type = *p++;
                long len = var_len(p);
                // The tempo is three bytes, high byte first: 06 1a 80 is 400000 microseconds, or
                // 150 beats a minute.
                if (type == 0x51 && len == 3) f.tempo = long(p[0]) << 16 | long(p[1]) << 8 | p[2];
                p += len;
                // End of track. Its delta is already in ticks, so silence before it counts towards
                // the track's length.
                if (type == 0x2f) break;
            } else if (status == 0xf0 || status == 0xf7) {
                // C++17 evaluates the right side first, so the length is added to a p that var_len
                // has already moved past the number.
                p += var_len(p);
            } else {
                int kind = status >> 4;
                if (kind == 0x9 && p[1] > 0) {
                    f.note_channels.insert(status & 0x0f);
                    if (f.first_on < 0 || ticks < f.first_on) f.first_on = ticks;
                } else if (kind == 0x8 || kind == 0x9) {
                    f.last_off = std::max(f.last_off, ticks);
                }
                // Program change (0xc) and channel pressure (0xd) have one data byte, the other
                // channel messages two. A wrong count here would misread every event after it.
                p += (kind == 0xc || kind == 0xd) ? 1 : 2;
            }
        }
        if (ticks > f.end_ticks) f.end_ticks = ticks;
    }
    return f;
}

} // namespace

TEST(Archive, TunesHaveTheirResolutionTracksTempoChannelsAndLength)
{
    std::string why;
    ASSERT_TRUE(sim_setup(HOPLARK_DAT, &why)) << why;
    struct {
        int index, divisions, tracks, bpm;
        double seconds;
        std::set<int> channels; // 9 is the percussion channel
    } const tunes[] = {
        {OBJ_END, 120, 3, 150, 5.6, {0, 1}},
        {OBJ_TUNE, 96, 5, 105, 84.0, {0, 1, 2, 9}},
    };
    for (const auto &want : tunes) {
        SCOPED_TRACE(objects[want.index].name);
        const MIDI *m = static_cast<const MIDI *>(data[want.index].dat);
        EXPECT_EQ(m->divisions, want.divisions);
        tune_facts f = scan(m);
        EXPECT_EQ(f.tracks, want.tracks);
        // The division truncates: 105 beats a minute is expected as 571428.
        EXPECT_EQ(f.tempo, 60000000L / want.bpm);
        EXPECT_EQ(f.note_channels, want.channels);
        // Ticks over divisions gives quarter notes: 1680 ticks at 120 a quarter are 14 beats, and
        // at 400000 microseconds each they last 5.6 s. This holds for a tune with one tempo
        // throughout.
        double seconds = double(f.end_ticks) / m->divisions * f.tempo / 1e6;
        EXPECT_NEAR(seconds, want.seconds, 1.0);
        // a looped tune restarts on a beat, with no silence at either side of the seam;
        // the closing tune ends where its last note does
        EXPECT_EQ(f.end_ticks % m->divisions, 0);
        // A tune without notes leaves first_on at -1, which would pass the next check unnoticed.
        EXPECT_GE(f.first_on, 0);
        EXPECT_LT(f.first_on, m->divisions) << "starts late";
        EXPECT_LT(f.end_ticks - f.last_off, m->divisions) << "silence before the end";
    }
}

TEST(Archive, FontsAreColourFontsWithOneRange40High)
{
    std::string why;
    ASSERT_TRUE(sim_setup(HOPLARK_DAT, &why)) << why;
    struct {
        int index, first, last, minw, maxw;
    } const fonts[] = {{OBJ_FONT1, 32, 127, 9, 35}, {OBJ_FONT2, 32, 255, 8, 36}};
    for (const auto &want : fonts) {
        SCOPED_TRACE(objects[want.index].name);
        FONT *f = static_cast<FONT *>(data[want.index].dat);
        EXPECT_TRUE(is_color_font(f));
        ASSERT_EQ(get_font_ranges(f), 1);
        EXPECT_EQ(get_font_range_begin(f, 0), want.first);
        EXPECT_EQ(get_font_range_end(f, 0), want.last);
        EXPECT_EQ(text_height(f), 40);
        int narrowest = 1000, widest = 0;
        for (int c = want.first; c <= want.last; ++c) {
            char s[8] = {};
            // The inner call writes the character in the current text encoding and returns its
            // size in bytes; the outer one puts the terminator right after it. In UTF-8 the codes
            // from 128 up take two bytes, so a fixed offset of 1 would cut them.
            usetc(s + usetc(s, c), 0);
            int w = text_length(f, s);
            narrowest = std::min(narrowest, w);
            widest = std::max(widest, w);
        }
        EXPECT_GE(narrowest, want.minw);
        EXPECT_LE(widest, want.maxw);
        // a glyph drawn with colour -1 keeps its own colours and leaves the mask around it
        BITMAP *b = create_bitmap(40, 40);
        // The black ground makes both checks below possible: any other colour was drawn by the
        // glyph, and black at the corner means that nothing was.
        clear_to_color(b, makecol(0, 0, 0));
        textprintf_ex(b, f, 0, 0, -1, -1, "H");
        int drawn = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) drawn += !same_colour(getpixel(b, x, y), makecol(0, 0, 0));
        EXPECT_GT(drawn, 20);
        EXPECT_TRUE(same_colour(getpixel(b, 0, 0), makecol(0, 0, 0)))
            << "the box corner is not transparent";
        destroy_bitmap(b);
    }
}

TEST(Archive, CheckRefusesWrongObjects)
{
    std::string why;
    ASSERT_TRUE(sim_setup(HOPLARK_DAT, &why)) << why;
    // The untouched table must pass first; otherwise a refusal below would prove nothing about the
    // change that was made.
    ASSERT_TRUE(archive_check_objects(data, &why)) << why;

    BITMAP *small = create_bitmap(16, 16);
    // The spoilers are plain function pointers, so their lambdas cannot capture, and the small
    // bitmap is handed in as an argument.
    struct {
        const char *fault;
        void (*spoil)(std::vector<DATAFILE> &, BITMAP *);
    } const cases[] = {
        {"an object of the wrong type",
         [](std::vector<DATAFILE> &d, BITMAP *) { d[3].type = DAT_BITMAP; }},
        {"two objects swapped", [](std::vector<DATAFILE> &d, BITMAP *) { std::swap(d[5], d[9]); }},
        {"a picture of the wrong size",
         [](std::vector<DATAFILE> &d, BITMAP *s) { d[OBJ_ZEPKA].dat = s; }},
        {"the last object missing",
         [](std::vector<DATAFILE> &d, BITMAP *) { d[OBJ_GRABBER_INFO].type = DAT_END; }},
        {"an object too many",
         [](std::vector<DATAFILE> &d, BITMAP *) { d.insert(d.begin() + 20, d[19]); }},
        {"an object without data", [](std::vector<DATAFILE> &d, BITMAP *) { d[0].dat = nullptr; }},
    };
    for (const auto &c : cases) {
        // A shallow copy, with the terminator as its extra entry. Changing entries leaves `data`
        // alone, but the dat pointers are shared, so a spoiler must not write through them and the
        // copy must not be unloaded.
        std::vector<DATAFILE> copy(data, data + OBJ_COUNT + 1);
        c.spoil(copy, small);
        // Cleared so that a message found afterwards can only come from this case.
        why.clear();
        EXPECT_FALSE(archive_check_objects(copy.data(), &why)) << c.fault;
        EXPECT_FALSE(why.empty()) << c.fault;
    }
    EXPECT_FALSE(archive_check_objects(nullptr, &why));
    // Released only after the loop, since the wrong-size case points an entry at it.
    destroy_bitmap(small);

    EXPECT_EQ(archive_load_path("/nonexistent/hoplark.dat", &why), nullptr);
    EXPECT_FALSE(why.empty());
}

namespace
{

// Takes the directory of the archive and looks for the executable there: "/b/hoplark.dat" gives
// "/b/hoplark". HOPLARK_DAT must therefore contain a slash.
std::string built_game()
{
    std::string dat = HOPLARK_DAT;
    return dat.substr(0, dat.rfind('/')) + "/hoplark";
}

// A file that cannot be opened gives an empty vector, so the caller has to check the size.
std::vector<char> read_all(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(Archive, AppendedCheckRefusesADamagedExecutable)
{
    const std::vector<char> game = read_all(built_game());
    // Also guards the arithmetic below, which reads the last four bytes and cuts off 1000.
    ASSERT_GT(game.size(), 1000u) << "the game " << built_game() << " is not built";
    std::string why;
    ASSERT_TRUE(archive_check_appended(built_game().c_str(), &why)) << why;

    // The appended block's length is in its last four bytes.
    const size_t n = game.size();
    // High byte first: 00 01 02 03 is 66051. The casts matter where char is signed, as a byte from
    // 0x80 up would otherwise turn into a huge size_t.
    const size_t block = size_t((unsigned char)game[n - 4]) << 24 |
                         size_t((unsigned char)game[n - 3]) << 16 |
                         size_t((unsigned char)game[n - 2]) << 8 | (unsigned char)game[n - 1];
    // Keeps the iterators and indexes counted back from the end inside the file.
    ASSERT_LT(block, n);
    struct {
        const char *fault;
        std::vector<char> bytes;
    } cases[] = {
        {"archive stripped", std::vector<char>(game.begin(), game.end() - long(block))},
        {"archive truncated", std::vector<char>(game.begin(), game.end() - 1000)},
        {"payload byte flipped", game},
        {"trailer length altered", game},
        {"empty file", {}},
    };
    // Flips one bit halfway into the block, away from the length at its end.
    cases[2].bytes[n - block / 2] ^= 0x10;
    // The lowest bit of the last byte but one changes the stored length by 256 and leaves the
    // payload as it was.
    cases[3].bytes[n - 2] ^= 0x01;

    const std::string tmp = testing::TempDir() + "hoplark_damaged";
    for (const auto &c : cases) {
        // The unnamed stream is destroyed at the end of this statement, which closes the file
        // before the check opens it. Opening also truncates, so nothing remains of a longer
        // previous case.
        std::ofstream(tmp, std::ios::binary).write(c.bytes.data(), long(c.bytes.size()));
        why.clear();
        EXPECT_FALSE(archive_check_appended(tmp.c_str(), &why)) << c.fault;
        EXPECT_FALSE(why.empty()) << c.fault;
    }
    std::remove(tmp.c_str());
    EXPECT_FALSE(archive_check_appended("/nonexistent/hoplark", &why));
}

TEST(Archive, HashIsFnv1aWhateverThePieces)
{
    // The build and the game share this hash, so only the published values tell a wrong
    // constant or a swapped step; the game adds the archive in pieces of 64 KiB.
    const struct {
        const char *text;
        uint64_t hash;
    } cases[] = {{"", 0xcbf29ce484222325ull},
                 {"a", 0xaf63dc4c8601ec8cull},
                 {"foobar", 0x85944171f73967e8ull}};
    for (const auto &c : cases) {
        const auto *bytes = reinterpret_cast<const unsigned char *>(c.text);
        const size_t n = std::strlen(c.text);
        fnv1a whole, pieces;
        whole.add(bytes, n);
        // Splits at half the length, rounded down: "foobar" goes in as 3 + 3 bytes and "a" as 0 +
        // 1, so an empty piece must leave the hash unchanged.
        pieces.add(bytes, n / 2);
        pieces.add(bytes + n / 2, n - n / 2);
        EXPECT_EQ(whole.hash, c.hash) << '"' << c.text << '"';
        EXPECT_EQ(pieces.hash, c.hash) << '"' << c.text << '"';
    }
}
