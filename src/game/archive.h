// archive.h: finding, checking and loading the game's asset archive.
//
// The archive is appended to the game's own executable by the build. Allegro's loader
// crashes on some damaged payloads, so the game checks the appended bytes against the
// length and hash the build recorded before it lets the loader near them, and checks
// every object's type (and every picture's size) after loading.
#pragma once

#include <allegro.h>

#include <string>

// The objects by their fixed number (OBJ_*) and what is expected of each, made by the
// build from assets/objects.txt.
#include "objects.h"

// What the player is told when the archive cannot be used.
inline constexpr const char archive_damaged_message[] =
    "the game's data is missing or damaged; rebuild the game (scripts/run) or reinstall it";

// True when `d` holds exactly the game's OBJ_COUNT objects (the lines of
// assets/objects.txt), each of the right type, every picture of the right size, followed
// by the end marker; otherwise false with the first fault in *why.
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
