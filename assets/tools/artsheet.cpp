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
#include "vmachine.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

const int scale = 4;

struct picture {
    archive_object k;
    bool opaque; // copied with blit in the game, not drawn as a sprite
};

// In the sheet's order: the sprites, then the two scenery pieces, which are wider.
const picture pictures[] = {
    {OBJ_BRICK, true},    {OBJ_CHMUR, false},    {OBJ_ZEPKA, false},   {OBJ_ZEPKA_D, false},
    {OBJ_FENLO, false},   {OBJ_FENLO_G, false},  {OBJ_FENLO_J, false}, {OBJ_TAVEK, false},
    {OBJ_TAVEK_G, false}, {OBJ_TAVEK_J, false},  {OBJ_P_COIN, false},  {OBJ_P_ZEPKA, false},
    {OBJ_P_TAVEK, false}, {OBJ_P_POINTS, false}, {OBJ_P_TIME, false},  {OBJ_TRAMP0, false},
    {OBJ_TRAMP1, false},  {OBJ_TLO1, true},      {OBJ_TLO2, true},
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
    BITMAP *b = pic(p.k);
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
        BITMAP *b = pic(p.k);
        const int pair_w = 2 * (b->w * scale + 8) + 4;
        if (x + pair_w > sheet->w) {
            x = 8;
            y += row_h + 20;
            row_h = 0;
        }
        textprintf_ex(sheet, font, x, y, ink, -1, "%d %s", int(p.k), archive_objects[p.k].name);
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
        archive_object k;
        const char *use;
    } fonts[] = {{OBJ_FONT1, "highlighted text"}, {OBJ_FONT2, "normal text"}};
    for (const auto &f : fonts) {
        const int first = get_font_range_begin(fnt(f.k), 0), last = get_font_range_end(fnt(f.k), 0);
        textprintf_ex(sheet, font, 4, y, ink, -1, "%s: %s, %d-%d", archive_objects[f.k].name, f.use,
                      first, last);
        y += 12;
        for (int row = first; row <= last; row += 16, y += 42) {
            int x = 4;
            for (int c = row; c < row + 16 && c <= last; ++c) {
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
        textprintf_ex(sheet, fnt(OBJ_FONT1), 4, y, -1, -1, "%s", l);
        textprintf_ex(sheet, fnt(OBJ_FONT2), 4, y + 40, -1, -1, "%s", l);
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
