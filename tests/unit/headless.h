// headless.h: Allegro without a display, for tests that draw or read the archive.
#pragma once

#include "game.h"

#include <cerrno>
#include <cstdlib>

// Starts Allegro with no system driver (memory bitmaps only), 16-bit colour, loads the
// built archive into `data` and creates `buffer` and `tlo`, once per test program.
// Returns false (and the test should fail) when the archive cannot be loaded.
inline bool headless_data()
{
    static bool done = false, ok = false;
    if (done) return ok;
    done = true;
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return false;
    set_color_depth(16);
    data = load_datafile(HOPLARK_DAT);
    if (!data) return false;
    buffer = create_bitmap(640, 480);
    tlo = create_bitmap(640, 480);
    ok = buffer && tlo;
    return ok;
}
