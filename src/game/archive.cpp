// archive.cpp: finding, checking and loading the game's asset archive.
#include "archive.h"

#include "archive_sum.h"
#include "fnv1a.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{

// Returns false every time, so a check can store its reason and give up in one statement. A null
// why drops the text.
bool fail(std::string *why, const std::string &text)
{
    if (why) *why = text;
    return false;
}

std::string type_name(int type)
{
    if (type == DAT_END) return "the end marker";
    // The type holds four characters, highest byte first: Allegro's bitmap type prints as type
    // 'BMP '. The end marker is not made of characters, hence its own wording above.
    char s[5] = {char((type >> 24) & 0xff), char((type >> 16) & 0xff), char((type >> 8) & 0xff),
                 char(type & 0xff), 0};
    return std::string("type '") + s + "'";
}

} // namespace

bool archive_check_objects(DATAFILE *d, std::string *why)
{
    if (!d) return fail(why, "no archive");
    for (int i = 0; i < OBJ_COUNT; ++i) {
        const archive_object_info &e = archive_objects[i];
        std::string what = "object " + std::to_string(i) + " (" + e.name + ")";
        // Testing the type first also catches a short archive: its end marker mismatches here, and
        // the return keeps the loop from indexing past it.
        if (d[i].type != e.type)
            return fail(why, what + " is " + type_name(d[i].type) + ", not " + type_name(e.type));
        if (i != OBJ_GRABBER_INFO && !d[i].dat) return fail(why, what + " has no data");
        if (e.type == DAT_BITMAP) {
            const BITMAP *b = static_cast<const BITMAP *>(d[i].dat);
            if (b->w != e.w || b->h != e.h)
                return fail(why, what + " is " + std::to_string(b->w) + "x" + std::to_string(b->h) +
                                     ", not " + std::to_string(e.w) + "x" + std::to_string(e.h));
        }
    }
    // The loop has passed OBJ_COUNT entries without meeting the marker, so this entry still exists
    // to be read.
    if (d[OBJ_COUNT].type != DAT_END)
        return fail(why, "more than " + std::to_string(int(OBJ_COUNT)) + " objects");
    return true;
}

bool archive_check_appended(const char *path, std::string *why)
{
    std::FILE *f = std::fopen(path, "rb");
    if (!f) return fail(why, std::string("cannot read ") + path);
    unsigned char tail[8];
    long size = -1;
    // Each step runs only if the one before it worked; a file under 8 bytes stops at the size
    // test, and tail is then never compared.
    bool have_tail = std::fseek(f, 0, SEEK_END) == 0 && (size = std::ftell(f)) >= 8 &&
                     std::fseek(f, size - 8, SEEK_SET) == 0 && std::fread(tail, 1, 8, f) == 8;
    if (!have_tail || std::memcmp(tail, "slh+", 4) != 0) {
        std::fclose(f);
        return fail(why, "no archive is attached to the executable");
    }
    // The length is stored high byte first: 0, 1, 0, 2 gives 65538. Each cast keeps the shift
    // unsigned.
    const uint32_t len =
        uint32_t(tail[4]) << 24 | uint32_t(tail[5]) << 16 | uint32_t(tail[6]) << 8 | tail[7];
    // A length beyond the file's size would make the seek offset below negative.
    if (len != archive_appended_length || long(len) > size) {
        std::fclose(f);
        return fail(why, "the attached archive is " + std::to_string(len) + " bytes long, not " +
                             std::to_string(archive_appended_length));
    }
    fnv1a h; // as the build computed it
    bool ok = std::fseek(f, size - long(len), SEEK_SET) == 0;
    unsigned char buf[65536];
    // The hash runs to the end of the file, the 8 tail bytes included. A len of 150000 is read as
    // 65536, 65536 and 18928 bytes.
    for (uint32_t left = len; ok && left > 0;) {
        size_t n = std::fread(buf, 1, left < sizeof buf ? left : sizeof buf, f);
        // A read of nothing leaves left unchanged, so without this the loop would never end.
        if (n == 0) ok = false;
        h.add(buf, n);
        left -= uint32_t(n);
    }
    std::fclose(f);
    if (!ok) return fail(why, "cannot read the attached archive");
    if (h.hash != archive_appended_fnv1a) return fail(why, "the attached archive has been altered");
    return true;
}

DATAFILE *archive_load_attached(std::string *why)
{
    char exe[1024];
    get_executable_name(exe, sizeof exe);
    if (!archive_check_appended(exe, why)) return nullptr;
    DATAFILE *d = load_datafile("#");
    if (!d) {
        fail(why, "the attached archive cannot be loaded");
        return nullptr;
    }
    if (!archive_check_objects(d, why)) {
        // The caller gets only nullptr, so the loaded objects must be released here.
        unload_datafile(d);
        return nullptr;
    }
    return d;
}

// No length or hash is compared on this path; only the loaded objects are checked.
DATAFILE *archive_load_path(const char *path, std::string *why)
{
    DATAFILE *d = load_datafile(path);
    if (!d) {
        fail(why, std::string("cannot load ") + path);
        return nullptr;
    }
    if (!archive_check_objects(d, why)) {
        unload_datafile(d);
        return nullptr;
    }
    return d;
}
