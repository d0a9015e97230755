// padscript.cpp: the scripted gamepads, SDL virtual game controllers driven by a script's
// events on the main thread (pad_poll calls pad_script_step before reading the pads).
#include "padscript.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Windows' C library knows neither FIFOs, sockets as files, nor descriptors inherited by
// programs started later; and it reads in text mode unless told otherwise.
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
#ifndef O_BINARY
#define O_BINARY 0
#endif
#ifndef S_ISSOCK
#define S_ISSOCK(m) false
#endif

namespace
{

constexpr int PADS = 4;

// The program's start, as near as a static's construction gets.
const auto program_start = std::chrono::steady_clock::now();

std::vector<pad_event> script;
size_t next_event = 0;
SDL_JoystickID attached[PADS] = {-1, -1, -1, -1}; // SDL's instance ids, -1 for none
std::string script_name;                          // the file's name as the messages give it

// Bytes as a message can show them: printable ASCII as it is, anything else as \xNN.
std::string escaped(const std::string &s)
{
    std::string out;
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7f) {
            out += char(c);
            continue;
        }
        char hex[5];
        snprintf(hex, sizeof hex, "\\x%02x", c);
        out += hex;
    }
    return out;
}

bool whole_number(const std::string &s, long &n)
{
    char *end = nullptr;
    errno = 0;
    n = strtol(s.c_str(), &end, 10);
    return errno == 0 && end != s.c_str() && *end == '\0';
}

// One line's event; false with why on a bad line. attached_now: which pads the lines
// above left attached.
bool parse_line(const std::string &text, bool (&attached_now)[PADS], double after, pad_event &e,
                std::string &why)
{
    std::istringstream in(text);
    std::string time, what, pad, name, value, extra;
    in >> time >> what >> pad;

    char *end = nullptr;
    e.t = strtod(time.c_str(), &end);
    if (end == time.c_str() || *end != '\0' || !std::isfinite(e.t) || e.t < 0) {
        why = "the time must be a number of seconds, not \"" + escaped(time) + "\"";
        return false;
    }
    if (e.t < after) {
        why = "the time " + time + " is earlier than the line before";
        return false;
    }

    const struct {
        const char *word;
        pad_event::kind kind;
        const char *needs; // what follows the pad
    } kinds[] = {{"attach", pad_event::ATTACH, ""},
                 {"detach", pad_event::DETACH, ""},
                 {"down", pad_event::DOWN, " and a button"},
                 {"up", pad_event::UP, " and a button"},
                 {"axis", pad_event::AXIS, ", an axis and a value"}};
    const auto *k = std::find_if(std::begin(kinds), std::end(kinds),
                                 [&](const auto &c) { return what == c.word; });
    if (k == std::end(kinds)) {
        why = "unknown event \"" + escaped(what) + "\" (attach, detach, down, up or axis)";
        return false;
    }
    e.what = k->kind;
    e.control = -1;
    e.value = 0;
    if (e.what == pad_event::DOWN || e.what == pad_event::UP || e.what == pad_event::AXIS)
        in >> name;
    if (e.what == pad_event::AXIS) in >> value;
    if (pad.empty() || (*k->needs && name.empty()) ||
        (e.what == pad_event::AXIS && value.empty())) {
        why = std::string("\"") + what + "\" needs a pad" + k->needs;
        return false;
    }
    if (in >> extra) {
        why = "unexpected \"" + escaped(extra) + "\" after the event";
        return false;
    }

    long n = 0;
    if (!whole_number(pad, n) || n < 0 || n >= PADS) {
        why = "the pad must be 0 to 3, not \"" + escaped(pad) + "\"";
        return false;
    }
    e.pad = int(n);
    if (e.what == pad_event::ATTACH && attached_now[e.pad]) {
        why = "pad " + pad + " is attached already";
        return false;
    }
    if (e.what != pad_event::ATTACH && !attached_now[e.pad]) {
        why = "pad " + pad + " is not attached";
        return false;
    }
    attached_now[e.pad] = e.what != pad_event::DETACH;

    // SDL's own names, exactly (SDL would also take "+leftx" and any case).
    if (e.what == pad_event::DOWN || e.what == pad_event::UP) {
        const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(name.c_str());
        if (b == SDL_CONTROLLER_BUTTON_INVALID || name != SDL_GameControllerGetStringForButton(b)) {
            why = "unknown button \"" + escaped(name) + "\"";
            return false;
        }
        e.control = b;
    }
    if (e.what == pad_event::AXIS) {
        const SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(name.c_str());
        if (a == SDL_CONTROLLER_AXIS_INVALID || name != SDL_GameControllerGetStringForAxis(a)) {
            why = "unknown axis \"" + escaped(name) + "\"";
            return false;
        }
        e.control = a;
        if (!whole_number(value, n) || n < -32768 || n > 32767) {
            why = "the axis value must be -32768 to 32767, not \"" + escaped(value) + "\"";
            return false;
        }
        e.value = int(n);
    }
    return true;
}

// A scripted pad comes as a real one does: SDL tells the game of its arrival, and the game
// opens it (gamepad.cpp). Returns SDL's instance id, -1 when SDL refused it.
SDL_JoystickID attach(int pad)
{
    SDL_VirtualJoystickDesc d;
    SDL_zero(d);
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // One axis and one button for each of SDL's: its mapping for a virtual controller then
    // numbers them as SDL_GameControllerAxis and SDL_GameControllerButton do.
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    const std::string name = "Hoplark scripted pad " + std::to_string(pad);
    d.name = name.c_str();
    const int index = SDL_JoystickAttachVirtualEx(&d);
    return index < 0 ? -1 : SDL_JoystickGetDeviceInstanceID(index);
}

void detach(SDL_JoystickID id)
{
    for (int i = 0; i < SDL_NumJoysticks(); i++)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
}

void apply(const pad_event &e)
{
    SDL_JoystickID &id = attached[e.pad];
    // The pad as the game opened it; none when the game has not taken it yet.
    SDL_Joystick *j = id < 0 ? nullptr : SDL_JoystickFromInstanceID(id);
    switch (e.what) {
    case pad_event::ATTACH:
        id = attach(e.pad);
        if (id < 0) fprintf(stderr, "hoplark: scripted pad %d: %s\n", e.pad, SDL_GetError());
        break;
    case pad_event::DETACH:
        if (id >= 0) detach(id);
        id = -1;
        break;
    case pad_event::DOWN:
    case pad_event::UP:
        if (j)
            SDL_JoystickSetVirtualButton(j, e.control,
                                         e.what == pad_event::DOWN ? SDL_PRESSED : SDL_RELEASED);
        break;
    case pad_event::AXIS:
        if (j) SDL_JoystickSetVirtualAxis(j, e.control, Sint16(e.value));
        break;
    }
}

} // namespace

bool pad_script_parse(const std::string &text, std::vector<pad_event> &events, std::string &why)
{
    std::istringstream in(text.compare(0, 3, "\xef\xbb\xbf") == 0 ? text.substr(3) : text);
    std::string line;
    bool attached_now[PADS] = {};
    double last = 0;
    for (int n = 1; std::getline(in, line); n++) {
        if (!line.empty() && line.back() == '\r') line.pop_back(); // a line ended as on Windows
        const auto bad = std::find_if(line.begin(), line.end(), [](unsigned char c) {
            return (c < 0x20 && c != '\t') || c == 0x7f;
        });
        if (bad != line.end()) {
            why = "line " + std::to_string(n) + ": a control character (" +
                  escaped(std::string(1, *bad)) + ") in \"" + escaped(line) + "\"";
            return false;
        }
        line = line.substr(0, line.find('#'));
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        pad_event e;
        if (!parse_line(line, attached_now, last, e, why)) {
            why = "line " + std::to_string(n) + ": " + why;
            return false;
        }
        e.line = n;
        last = e.t;
        events.push_back(e);
    }
    return true;
}

bool pad_script_read(const char *path, std::string &text, std::string &why)
{
    // Opened without waiting, so that a FIFO with no writer is refused rather than waited on.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_BINARY);
    if (fd < 0) {
        why = std::string("cannot read the pad script: ") + strerror(errno);
        return false;
    }
    struct stat st;
    bool ok = false;
    if (fstat(fd, &st) != 0)
        why = std::string("cannot read the pad script: ") + strerror(errno);
    else if (!S_ISREG(st.st_mode))
        why = std::string("the pad script is not a regular file (") +
              (S_ISDIR(st.st_mode)    ? "a directory"
               : S_ISFIFO(st.st_mode) ? "a FIFO"
               : S_ISCHR(st.st_mode)  ? "a character device"
               : S_ISBLK(st.st_mode)  ? "a block device"
               : S_ISSOCK(st.st_mode) ? "a socket"
                                      : "not a file") +
              ")";
    else
        ok = true;
    text.clear();
    while (ok) { // at most one byte past the limit: a file that grows is refused too
        char buf[65536];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::string("cannot read the pad script: ") + strerror(errno);
            ok = false;
        }
        if (n <= 0) break;
        text.append(buf, size_t(n));
        if (text.size() > PAD_SCRIPT_MAX_BYTES) {
            why =
                "the pad script is larger than " + std::to_string(PAD_SCRIPT_MAX_BYTES) + " bytes";
            ok = false;
        }
    }
    close(fd);
    return ok;
}

void pad_script_load(const char *path)
{
    script_name = escaped(path);
    std::string text, why;
    script.clear();
    next_event = 0;
    if (!pad_script_read(path, text, why) || !pad_script_parse(text, script, why)) {
        fprintf(stderr, "hoplark: %s: %s\n", script_name.c_str(), why.c_str());
        exit(2);
    }
}

const std::string &pad_script_name()
{
    return script_name;
}

void pad_script_step()
{
    const double now =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - program_start).count();
    // The controls changed in this call: bit (control + 1) of each pad, bit 0 all of it.
    uint64_t changed[PADS] = {};
    for (; next_event < script.size() && script[next_event].t <= now; next_event++) {
        const pad_event &e = script[next_event];
        const uint64_t bit = e.control < 0 ? ~uint64_t(0) : uint64_t(1) << (e.control + 1);
        if (changed[e.pad] & (bit | 1)) break;
        changed[e.pad] |= bit;
        apply(e);
    }
}

void pad_script_stop()
{
    for (SDL_JoystickID &id : attached) {
        if (id >= 0) detach(id);
        id = -1;
    }
}
