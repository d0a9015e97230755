// sim_path_node.cpp: hoplark-sim.js's own path. Under node the running executable is node
// itself, so the program's path is its script's, which node resolves as the kernel resolves
// /proc/self/exe.
#include "sim_path.h"

#include <emscripten.h>

#include <cstring>
#include <string>

// clang-format off
EM_JS(int, script_path_length, (), { return lengthBytesUTF8(__filename); });
EM_JS(void, script_path, (char *out, int size), { stringToUTF8(__filename, out, size); });
// clang-format on

ssize_t sim_program_path(char *out, size_t size)
{
    const size_t n = size_t(script_path_length());
    if (n == 0 || n > size) return -1;
    std::string path(n + 1, '\0');
    script_path(path.data(), int(n + 1));
    std::memcpy(out, path.data(), n);
    return ssize_t(n);
}
