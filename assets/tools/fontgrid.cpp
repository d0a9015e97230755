// fontgrid: renders a range of characters of a TrueType font with FreeType into the
// grid picture that Allegro's datafile tools read as a colour font.
//
//   fontgrid STYLE FONT.ttf FIRST LAST MINW MAXW OUT.tga
//
// STYLE is "gold" (a warm vertical gradient, for highlighted text) or "silver" (light
// grey, for normal text); both get a dark outline. The grid is pure yellow; every glyph
// sits in its own box of magenta (the mask colour), boxes 40 pixels high and MINW..MAXW
// wide, separated by one-pixel yellow lines, read row by row from code FIRST on. The
// picture is a 32-bit TGA without alpha, so the glyphs keep 32-bit colour.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

const int box_h = 40;      // every glyph box is this high, so text_height() is 40
const int outline = 2;     // outline thickness in pixels
const int per_row = 16;    // glyph boxes per grid row
const int baseline = 29;   // baseline row inside a box
const int pixel_size = 26; // nominal FreeType size

struct rgb {
    int r, g, b;
};

const rgb yellow{255, 255, 0};
const rgb magenta{255, 0, 255};

rgb mix(rgb a, rgb b, double t)
{
    return {int(std::lround(a.r + (b.r - a.r) * t)), int(std::lround(a.g + (b.g - a.g) * t)),
            int(std::lround(a.b + (b.b - a.b) * t))};
}

// Colour of a filled glyph pixel on row y of its box.
rgb fill_colour(const std::string &style, int y)
{
    if (style == "gold") {
        // light lemon at the top, orange in the middle, coral red at the foot
        const rgb stops[] = {{255, 246, 150}, {255, 214, 64}, {255, 150, 40}, {236, 78, 62}};
        double t = std::clamp((y - 9.0) / (baseline - 9.0), 0.0, 1.0) * 3.0;
        int i = std::min(int(t), 2);
        return mix(stops[i], stops[i + 1], t - i);
    }
    // light grey with a soft shine towards the top
    double t = std::clamp((y - 9.0) / (baseline - 9.0), 0.0, 1.0);
    return mix(rgb{246, 246, 250}, rgb{186, 190, 204}, t);
}

rgb outline_colour(const std::string &style)
{
    return style == "gold" ? rgb{58, 22, 40} : rgb{28, 30, 46};
}

struct glyph {
    int w = 0;
    std::vector<rgb> px; // box_h rows of w pixels
};

// Renders one character into its box; an empty box of the minimum width when the font
// has no glyph for it (the control codes 127-159).
glyph render(FT_Face face, const std::string &style, unsigned code, int minw, int maxw)
{
    glyph g;
    FT_UInt index = (code < 127 || code > 159) ? FT_Get_Char_Index(face, code) : 0;
    if (index == 0) {
        g.w = minw;
        g.px.assign(size_t(box_h * g.w), magenta);
        return g;
    }
    // Shrink a glyph too wide for the largest box until it fits.
    int size = pixel_size;
    for (;; --size) {
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL)) {
            std::fprintf(stderr, "fontgrid: cannot render code %u\n", code);
            std::exit(1);
        }
        int need = int(face->glyph->bitmap.width) + 2 * outline + 1;
        if (need <= maxw || size < 12) break;
    }
    const FT_GlyphSlot s = face->glyph;
    const FT_Bitmap &bm = s->bitmap;
    int advance = int(s->advance.x >> 6);
    int ink_w = int(bm.width) + 2 * outline;
    g.w = std::clamp(std::max(advance, ink_w) + 1, minw, maxw);
    // The font's own space is narrow next to glyphs widened by the outline: "1 Player"
    // would read as one word. Twice its advance keeps words apart.
    if (code == ' ') g.w = std::clamp(2 * advance, minw, maxw);

    // Coverage of the glyph in box coordinates; the ink is centred in its box.
    std::vector<int> cov(size_t(box_h * g.w), 0);
    int x0 = (g.w - int(bm.width)) / 2;
    int y0 = baseline - s->bitmap_top;
    for (int y = 0; y < int(bm.rows); ++y)
        for (int x = 0; x < int(bm.width); ++x) {
            int bx = x0 + x, by = y0 + y;
            if (bx < 0 || by < 0 || bx >= g.w || by >= box_h) continue;
            cov[size_t(by * g.w + bx)] = bm.buffer[y * bm.pitch + x];
        }

    // Outline: every pixel within `outline` of solid ink; the ink itself is shaded from
    // the outline colour to the fill colour by its coverage, which smooths the inner edge.
    const rgb dark = outline_colour(style);
    g.px.assign(size_t(box_h * g.w), magenta);
    for (int y = 0; y < box_h; ++y)
        for (int x = 0; x < g.w; ++x) {
            int c = cov[size_t(y * g.w + x)];
            if (c > 0) {
                g.px[size_t(y * g.w + x)] = mix(dark, fill_colour(style, y), c / 255.0);
                continue;
            }
            bool near = false;
            for (int dy = -outline; dy <= outline && !near; ++dy)
                for (int dx = -outline; dx <= outline && !near; ++dx) {
                    if (dx * dx + dy * dy > outline * outline + 1) continue;
                    int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= g.w || ny >= box_h) continue;
                    near = cov[size_t(ny * g.w + nx)] >= 96;
                }
            if (near) g.px[size_t(y * g.w + x)] = dark;
        }
    return g;
}

void put_le16(std::FILE *f, int v)
{
    std::fputc(v & 0xff, f);
    std::fputc((v >> 8) & 0xff, f);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 8) {
        std::fprintf(stderr, "usage: fontgrid gold|silver FONT.ttf FIRST LAST MINW MAXW OUT.tga\n");
        return 2;
    }
    const std::string style = argv[1];
    const unsigned first = unsigned(std::atoi(argv[3])), last = unsigned(std::atoi(argv[4]));
    const int minw = std::atoi(argv[5]), maxw = std::atoi(argv[6]);

    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, argv[2], 0, &face)) {
        std::fprintf(stderr, "fontgrid: cannot open %s\n", argv[2]);
        return 1;
    }

    std::vector<glyph> glyphs;
    for (unsigned c = first; c <= last; ++c) glyphs.push_back(render(face, style, c, minw, maxw));

    // Lay the boxes out row by row on a yellow field.
    const int rows = int((glyphs.size() + per_row - 1) / per_row);
    int width = 0;
    for (int r = 0; r < rows; ++r) {
        int w = 1;
        for (size_t i = size_t(r * per_row); i < std::min(glyphs.size(), size_t((r + 1) * per_row));
             ++i)
            w += glyphs[i].w + 1;
        width = std::max(width, w);
    }
    const int height = 1 + rows * (box_h + 1);
    std::vector<rgb> img(size_t(width * height), yellow);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        int r = int(i) / per_row;
        int x = 1;
        for (size_t j = size_t(r * per_row); j < i; ++j) x += glyphs[j].w + 1;
        int y = 1 + r * (box_h + 1);
        for (int gy = 0; gy < box_h; ++gy)
            for (int gx = 0; gx < glyphs[i].w; ++gx)
                img[size_t((y + gy) * width + x + gx)] =
                    glyphs[i].px[size_t(gy * glyphs[i].w + gx)];
    }

    std::FILE *f = std::fopen(argv[7], "wb");
    if (!f) {
        std::fprintf(stderr, "fontgrid: cannot write %s\n", argv[7]);
        return 1;
    }
    const unsigned char head[12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::fwrite(head, 1, sizeof head, f);
    put_le16(f, width);
    put_le16(f, height);
    std::fputc(32, f);   // bits per pixel
    std::fputc(0x20, f); // top-left origin, no alpha bits
    for (const rgb &p : img) {
        std::fputc(p.b, f);
        std::fputc(p.g, f);
        std::fputc(p.r, f);
        std::fputc(0, f);
    }
    bool ok = std::fclose(f) == 0;
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return ok ? 0 : 1;
}
