// artsheet: draws the archive's pictures, fonts and menu screens the way the game draws
// them (16-bit colour, masked sprites, colour fonts printed with colour -1), for the
// contact sheet that scripts/render-art assembles.
//
//   artsheet ARCHIVE.dat OUTDIR
//
// writes into OUTDIR: pictures.bmp (every picture at 4x, on the sky colour and on white),
// fonts.bmp (both fonts' full character ranges), and the menu screens menu.bmp, help.bmp,
// options.bmp and gameover.bmp as the menu loop draws them into the frame buffer.
#include "game.h"
#include "vclock.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

const int scale = 4;

struct picture {
    int index;
    const char *name;
    bool opaque; // copied with blit in the game, not drawn as a sprite
};

const picture pictures[] = {
    {9, "brick", true},     {10, "chmur", false},    {11, "zepka", false},   {12, "zepka_d", false},
    {13, "fenlo", false},   {14, "fenlo_g", false},  {15, "fenlo_j", false}, {16, "tavek", false},
    {17, "tavek_g", false}, {18, "tavek_j", false},  {19, "p_coin", false},  {20, "p_zepka", false},
    {21, "p_tavek", false}, {22, "p_points", false}, {23, "p_time", false},  {26, "tramp0", false},
    {27, "tramp1", false},  {24, "tlo1", true},      {25, "tlo2", true},
};

BITMAP *pic(int k)
{
    return static_cast<BITMAP *>(data[k].dat);
}

void save(BITMAP *b, const std::string &path)
{
    if (save_bitmap(path.c_str(), b, nullptr) != 0) {
        std::fprintf(stderr, "artsheet: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

// One picture at 4x on a panel of the given colour; returns the panel's width.
int draw_scaled(BITMAP *sheet, const picture &p, int x, int y, int panel)
{
    BITMAP *b = pic(p.index);
    const int w = b->w * scale, h = b->h * scale;
    rectfill(sheet, x, y, x + w + 7, y + h + 7, panel);
    if (p.opaque)
        stretch_blit(b, sheet, 0, 0, b->w, b->h, x + 4, y + 4, w, h);
    else
        stretch_sprite(sheet, b, x + 4, y + 4, w, h);
    return w + 8;
}

void pictures_sheet(const std::string &out)
{
    const int sky = makecol(128, 192, 192), white = makecol(255, 255, 255);
    const int ink = makecol(30, 26, 46), page = makecol(228, 228, 232);
    BITMAP *sheet = create_bitmap(1320, 1420);
    clear_to_color(sheet, page);
    int x = 8, y = 8, row_h = 0;
    for (const picture &p : pictures) {
        BITMAP *b = pic(p.index);
        const int pair_w = 2 * (b->w * scale + 8) + 4;
        if (x + pair_w > sheet->w) {
            x = 8;
            y += row_h + 20;
            row_h = 0;
        }
        textprintf_ex(sheet, font, x, y, ink, -1, "%d %s", p.index, p.name);
        x += draw_scaled(sheet, p, x, y + 10, sky) + 4;
        x += draw_scaled(sheet, p, x, y + 10, white) + 16;
        row_h = std::max(row_h, b->h * scale + 18);
    }
    save(sheet, out);
    destroy_bitmap(sheet);
}

// Every glyph of both fonts, 16 to a row, on the sky colour where the game prints them.
void fonts_sheet(const std::string &out)
{
    const int sky = makecol(128, 192, 192), ink = makecol(30, 26, 46);
    BITMAP *sheet = create_bitmap(720, 1216);
    clear_to_color(sheet, sky);
    int y = 4;
    const struct {
        int k, first, last;
        const char *what;
    } fonts[] = {{7, 32, 127, "font1: highlighted text, 32-127"},
                 {8, 32, 255, "font2: normal text, 32-255"}};
    for (const auto &f : fonts) {
        textprintf_ex(sheet, font, 4, y, ink, -1, "%s", f.what);
        y += 12;
        for (int row = f.first; row <= f.last; row += 16, y += 42) {
            int x = 4;
            for (int c = row; c < row + 16 && c <= f.last; ++c) {
                char s[8] = {};
                usetc(s + usetc(s, c), 0);
                textprintf_ex(sheet, fnt(f.k), x, y, -1, -1, "%s", s);
                x += 44;
            }
        }
        y += 8;
    }
    // the game's own strings in both fonts, as they sit together on screen
    const char *lines[] = {"1 Player  2 Players  Options", "Help  Credits  Exit  Back",
                           "Combo 12!  Multikill: 40!", "Jumpkill: 213  -10  GAME OVER!"};
    for (const char *l : lines) {
        textprintf_ex(sheet, fnt(7), 4, y, -1, -1, "%s", l);
        textprintf_ex(sheet, fnt(8), 4, y + 40, -1, -1, "%s", l);
        y += 84;
    }
    save(sheet, out);
    destroy_bitmap(sheet);
}

// One pass of the menu loop on `screen_no` with `item` highlighted; buffer holds the frame.
void menu_frame(s32 screen_no, s32 item, const std::string &out)
{
    match_reset();
    menu_poziom = screen_no;
    menu_wybor = item;
    menu_pass();
    save(buffer, out);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: artsheet ARCHIVE.dat OUTDIR\n");
        return 2;
    }
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return 1;
    set_color_depth(16);
    data = load_datafile(argv[1]);
    if (!data) {
        std::fprintf(stderr, "artsheet: cannot load %s\n", argv[1]);
        return 1;
    }
    const std::string dir = argv[2];
    pictures_sheet(dir + "/pictures.bmp");
    fonts_sheet(dir + "/fonts.bmp");

    buffer = create_bitmap(640, 480);
    tlo = create_bitmap(640, 480);
    vclock::reset();
    ran_seed(1);
    compose_background();
    menu_frame(1, 2, dir + "/menu.bmp");
    menu_frame(2, 7, dir + "/help.bmp");
    menu_frame(4, 9, dir + "/options.bmp");
    match_reset();
    clear_bitmap(buffer);
    blit(tlo, buffer, 0, 0, 0, 0, 640, 480);
    game_over_pass();
    save(buffer, dir + "/gameover.bmp");
    return 0;
}
