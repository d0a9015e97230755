// archive.h: finding, checking and loading the game's asset archive.
//
// The archive is appended to the game's own executable by the build. Allegro's loader
// crashes on some damaged payloads, so the game checks the appended bytes against the
// length and hash the build recorded before it lets the loader near them, and checks
// every object's type (and every picture's size) after loading.
#pragma once

#include <allegro.h>

#include <string>

// The objects, by their fixed index in the archive.
enum archive_object {
    arc_die,
    arc_go,
    arc_jump,
    arc_kill,
    arc_tramp, // samples
    arc_end,
    arc_tavek_tune, // tunes
    arc_font1,
    arc_font2, // colour fonts
    arc_brick,
    arc_chmur,
    arc_zepka,
    arc_zepka_d, // pictures
    arc_fenlo,
    arc_fenlo_g,
    arc_fenlo_j,
    arc_tavek,
    arc_tavek_g,
    arc_tavek_j,
    arc_p_coin,
    arc_p_zepka,
    arc_p_tavek,
    arc_p_points,
    arc_p_time,
    arc_tlo1,
    arc_tlo2,
    arc_tramp0,
    arc_tramp1,
    arc_grabber_info, // the dat tool's settings
    arc_count         // 29 objects
};

// What the player is told when the archive cannot be used.
inline constexpr const char archive_damaged_message[] =
    "the game's data is missing or damaged; rebuild the game (scripts/run) or reinstall it";

// True when `d` holds exactly the game's 29 objects, each of the right type, every
// picture of the right size, followed by the end marker; otherwise false with the
// first fault in *why.
bool archive_check_objects(DATAFILE *d, std::string *why);

// True when the file at `path` ends with exactly the bytes the build appended (their
// length and hash match the ones recorded at build time).
bool archive_check_appended(const char *path, std::string *why);

// For the game, after install_allegro with the X driver and the 16-bit mode: checks the
// running executable's appended bytes, then loads them with load_datafile("#") and
// checks the objects. nullptr with the reason in *why on any failure.
DATAFILE *archive_load_attached(std::string *why);

// For the simulator and the tests: loads an archive file by path and checks it.
DATAFILE *archive_load_path(const char *path, std::string *why);
