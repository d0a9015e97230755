// high_heap.cpp: linked into a test build of the game only (hoplark-high-heap.exe). Before
// main runs, every free part of the address space below 4 GB is reserved, so that the heap
// grows above it and every large block (the screen buffers, the archive's pictures) gets
// an address that does not fit in 32 bits. Under Wine the heap usually lies low, which
// hides any address kept in a 32-bit number; this build shows it. One line on stderr
// tells where a 1 MB block landed.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{

// Run once by the C++ runtime on the starting thread, before main.
struct reserve_low {
    reserve_low()
    {
        const uintptr_t top = uintptr_t(1) << 32;
        uintptr_t at = 0x10000;
        MEMORY_BASIC_INFORMATION m;
        while (at < top && VirtualQuery(reinterpret_cast<void *>(at), &m, sizeof m) == sizeof m) {
            const uintptr_t base = uintptr_t(m.BaseAddress);
            uintptr_t end = base + m.RegionSize;
            if (end > top) end = top;
            if (m.State == MEM_FREE) {
                // Reservations start on the allocation granularity (64 KB).
                const uintptr_t from = (base + 0xFFFF) & ~uintptr_t(0xFFFF);
                if (end > from)
                    VirtualAlloc(reinterpret_cast<void *>(from), end - from, MEM_RESERVE,
                                 PAGE_NOACCESS);
            }
            at = base + m.RegionSize;
        }
        void *block = malloc(1 << 20);
        fprintf(stderr, "high heap: a 1 MB block at 0x%llx\n",
                static_cast<unsigned long long>(uintptr_t(block)));
        fflush(stderr);
        free(block);
    }
} reserved;

} // namespace
