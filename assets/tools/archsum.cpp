// archsum: writes the header that tells the game which bytes `exedat -c` appends to it.
//
//   archsum FILE OUT.h
//
// FILE is any file that `exedat -c` has appended the archive to. The appended block ends
// with the magic "slh+" and its own length (big-endian), which covers the whole block;
// the header records that length and the 64-bit FNV-1a hash of the block, so the game
// can check its own tail before Allegro's loader ever touches it.
#include "fnv1a.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: archsum FILE OUT.h\n");
        return 2;
    }
    std::FILE *f = std::fopen(argv[1], "rb");
    if (!f) {
        std::fprintf(stderr, "archsum: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<unsigned char> bytes;
    unsigned char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);

    if (bytes.size() < 8 || std::memcmp(&bytes[bytes.size() - 8], "slh+", 4) != 0) {
        std::fprintf(stderr, "archsum: %s has no appended archive\n", argv[1]);
        return 1;
    }
    const unsigned char *t = &bytes[bytes.size() - 4];
    const uint32_t len = uint32_t(t[0]) << 24 | uint32_t(t[1]) << 16 | uint32_t(t[2]) << 8 | t[3];
    if (len < 8 || len > bytes.size()) {
        std::fprintf(stderr, "archsum: bad appended length %u\n", unsigned(len));
        return 1;
    }
    fnv1a h;
    h.add(&bytes[bytes.size() - len], len);

    std::FILE *out = std::fopen(argv[2], "w");
    if (!out) {
        std::fprintf(stderr, "archsum: cannot write %s\n", argv[2]);
        return 1;
    }
    std::fprintf(out,
                 "// archive_sum.h: made by the build from the archive; do not edit.\n"
                 "// The bytes that exedat -c appends to the game: their length and FNV-1a hash.\n"
                 "#pragma once\n\n"
                 "#include <cstdint>\n\n"
                 "inline constexpr uint32_t archive_appended_length = %uu;\n"
                 "inline constexpr uint64_t archive_appended_fnv1a = 0x%016llxull;\n",
                 unsigned(len), static_cast<unsigned long long>(h.hash));
    return std::fclose(out) == 0 ? 0 : 1;
}
