// fnv1a.h: the 64-bit FNV-1a hash with which the build records the archive it appends to
// the game (assets/tools/archsum.cpp) and the game checks it before loading (archive.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

struct fnv1a {
    uint64_t hash = 0xcbf29ce484222325ull;

    // Adds n bytes to the hash; the hash of a whole is that of its parts added in order.
    void add(const unsigned char *bytes, size_t n)
    {
        for (size_t i = 0; i < n; ++i) {
            hash ^= bytes[i];
            hash *= 0x100000001b3ull;
        }
    }
};
