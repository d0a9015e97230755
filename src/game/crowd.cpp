// crowd.cpp: drawing the enemies, a step of every frame of play on the main thread.
//
// The enemies are drawn in increasing number, every one the same picture, mirrored all at
// once by the shared animation counter. A crowded match has tens of thousands of them on a
// few hundred places, so the frame draws only the enemies that can leave a trace, and the
// pixels come out exactly as if every enemy had been drawn in turn:
//  - an enemy drawn over by a later one at the same place leaves no trace, nor does one
//    wholly outside the clipping rectangle: only the highest-numbered live enemy at each
//    visible place is drawn;
//  - on one row of places (the ground, where the walkers stand shoulder to shoulder), an
//    enemy whose every pixel is painted over by later-drawn enemies beside it leaves no
//    trace either.
// The timer thread moves enemies meanwhile, so each is read once, into the place it is
// drawn at.
#include "game.h"
#include "crowd_index.h"

#include <algorithm>
#include <cstdint>

namespace
{
// Places where some pixel of a 32 x 32 sprite falls inside a 640 x 480 clipping rectangle.
constexpr int OWNER_W = GAME_W + SPRITE - 1, OWNER_H = GAME_H + SPRITE - 1;
// Dead and unseen enemies are filed at a spare place past the end, which is never drawn.
constexpr s32 SPARE = OWNER_W * OWNER_H;
s32 place_owner[OWNER_W * OWNER_H + 1]; // the last enemy seen at each place, 0 if none
s32 places[OWNER_W * OWNER_H];          // the places seen in this frame
uint64_t drawn[OWNER_W * OWNER_H];      // their last enemies and places, to draw in order
bool hidden[OWNER_W];                   // places of the ground row painted over in full

// The picture and its mirror image as run-length sprites, and for each the test of which
// later-drawn neighbours paint over it, made on first use from the picture in use.
//
// Drawn at x, a pixel in column c of a row is painted over by the same picture drawn later
// at x + d whenever that row holds a pixel in column c - d. So for each pixel there is a
// set of offsets d (bit d + 31 of a 64-bit word) any one of which paints it over, and the
// picture leaves no trace when the later neighbours' offsets meet every one of these sets.
// Only the smallest sets need testing: meeting one meets every set that holds it.
struct cover_test {
    bool usable = false; // false when some pixel can never be painted over
    int count = 0;
    uint64_t sets[32 * 32];
};
struct enemy_picture {
    BITMAP *made_from = nullptr;
    RLE_SPRITE *rle[2] = {nullptr, nullptr};
    cover_test cover[2];
};
enemy_picture pic;

void make_cover_test(BITMAP *b, cover_test &t)
{
    const int mask = bitmap_mask_color(b);
    uint32_t row[32];
    for (int y = 0; y < 32; y++) {
        row[y] = 0;
        for (int x = 0; x < 32; x++)
            if (getpixel(b, x, y) != mask) row[y] |= 1u << x;
    }
    t = cover_test{};
    for (int y = 0; y < 32; y++) {
        for (int c = 0; c < 32; c++) {
            if (!(row[y] >> c & 1)) continue;
            uint64_t set = 0;
            for (int d = -31; d <= 31; d++)
                if (d != 0 && c - d >= 0 && c - d < 32 && (row[y] >> (c - d) & 1))
                    set |= uint64_t(1) << (d + 31);
            if (set == 0) return; // a lone pixel: nothing ever paints it over
            t.sets[t.count++] = set;
        }
    }
    // Keep the smallest sets: drop each set that holds another (of equal sets, the first).
    int kept = 0;
    for (int i = 0; i < t.count; i++) {
        bool needed = true;
        for (int j = 0; j < t.count && needed; j++) {
            if (j == i) continue;
            const bool inside = (t.sets[j] & ~t.sets[i]) == 0;
            needed = !(inside && (t.sets[j] != t.sets[i] || j < i));
        }
        if (needed) t.sets[kept++] = t.sets[i];
    }
    t.count = kept;
    t.usable = true;
}

// Run-length sprites copy exactly the pixels draw_sprite (or draw_sprite_h_flip) copies,
// skipping the mask-colour runs whole instead of testing every pixel. A picture of another
// size gets no cover tests (nothing is left out) and, if no sprites can be made, the frame
// draws the picture itself.
void prepare(BITMAP *z)
{
    if (z == pic.made_from) return;
    for (RLE_SPRITE *&r : pic.rle) {
        if (r) destroy_rle_sprite(r);
        r = nullptr;
    }
    pic.cover[0] = pic.cover[1] = cover_test{};
    pic.made_from = z;
    pic.rle[0] = get_rle_sprite(z);
    BITMAP *flip = create_bitmap_ex(bitmap_color_depth(z), z->w, z->h);
    if (flip) {
        clear_to_color(flip, bitmap_mask_color(flip));
        draw_sprite_h_flip(flip, z, 0, 0);
        pic.rle[1] = get_rle_sprite(flip);
    }
    if (flip && z->w == 32 && z->h == 32) {
        make_cover_test(z, pic.cover[0]);
        make_cover_test(flip, pic.cover[1]);
    }
    if (flip) destroy_bitmap(flip);
}

// Marks the places of one row (owners row[0 ... w-1], 0 where none) whose enemy the
// later-drawn enemies around it paint over.
void hide_covered(const s32 *row, int w, const cover_test &t)
{
    for (int x = 0; x < w; x++) {
        hidden[x] = false;
        const s32 o = row[x];
        if (o == 0) continue;
        uint64_t later = 0;
        const int lo = std::max(0, x - 31), hi = std::min(w - 1, x + 31);
        for (int q = lo; q <= hi; q++) later |= uint64_t(row[q] > o) << (q - x + 31);
        bool all = true;
        for (int k = 0; k < t.count && all; k++) all = (later & t.sets[k]) != 0;
        hidden[x] = all;
    }
}
} // namespace

void draw_enemies()
{
    BITMAP *z = bmp(OBJ_ZEPKA);
    const int m = klatka_g > ENEMY_ANIM_HALF ? 1 : 0;
    const s32 n = std::min<s32>(ktory, zep_ile);
    prepare(z);
    RLE_SPRITE *rle = pic.rle[m];
    auto draw = [&](s32 x, s32 y) {
        if (rle)
            draw_rle_sprite(buffer, rle, x, y);
        else if (m)
            draw_sprite_h_flip(buffer, z, x, y);
        else
            draw_sprite(buffer, z, x, y);
    };
    const s32 x0 = buffer->cl - z->w + 1, x1 = buffer->cr - 1;
    const s32 y0 = buffer->ct - z->h + 1, y1 = buffer->cb - 1;
    if (x1 - x0 >= OWNER_W || y1 - y0 >= OWNER_H) {
        for (s32 i = 1; i <= n; i++)
            if (zep_zyje[i] != 0) draw(zep_x[i], zep_y[i]);
        return;
    }

    // The last live enemy at each visible place. The index knows who stands on the ground at
    // each place among the enemies it has filed; the rest are read one by one.
    s32 seen = 0;
    const s32 gy = GROUND_Y - y0; // the ground's row of places
    const bool ground_shown = gy >= 0 && gy <= y1 - y0;
    const s32 filed = ground_shown ? zep_ground_filed(n, x0, x1) : 0;
    if (filed > 0) {
        for (s32 x = x0; x <= x1; x++) {
            const s32 o = zep_ground_owner(x);
            if (o == 0) continue;
            const s32 p = gy * OWNER_W + (x - x0);
            place_owner[p] = o;
            places[seen++] = p;
        }
    }
    auto file = [&](s32 i) {
        // No branch to mispredict: dead and unseen enemies go to the spare place.
        const uint32_t dx = uint32_t(zep_x[i]) - uint32_t(x0),
                       dy = uint32_t(zep_y[i]) - uint32_t(y0);
        const bool shown =
            (zep_zyje[i] != 0) & (dx <= uint32_t(x1 - x0)) & (dy <= uint32_t(y1 - y0));
        const s32 p = shown ? s32(dy * OWNER_W + dx) : SPARE;
        places[seen] = p;
        seen += s32(place_owner[p] == 0) & s32(shown);
        place_owner[p] = i;
    };
    for (s32 i = 1; i <= filed; i++)
        if (zep_y[i] != GROUND_Y) file(i);
    for (s32 i = filed + 1; i <= n; i++) file(i);

    // The ground row's enemies that their neighbours paint over.
    const bool ground_row = ground_shown && pic.cover[m].usable;
    if (ground_row) hide_covered(&place_owner[gy * OWNER_W], x1 - x0 + 1, pic.cover[m]);

    // Each place once, by the number of its last enemy.
    s32 kept = 0;
    for (s32 k = 0; k < seen; k++) {
        const s32 p = places[k];
        if (!(ground_row && p / OWNER_W == gy && hidden[p % OWNER_W]))
            drawn[kept++] = uint64_t(place_owner[p]) << 32 | uint32_t(p);
        place_owner[p] = 0;
    }
    std::sort(drawn, drawn + kept);
    for (s32 k = 0; k < kept; k++) {
        const s32 p = s32(drawn[k] & 0xffffffffu);
        draw(x0 + p % OWNER_W, y0 + p / OWNER_W);
    }
}
