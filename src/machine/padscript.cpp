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
#include <fstream>
#include <sstream>

namespace
{

constexpr int PADS = 4;

// The program's start, as near as a static's construction gets.
const auto program_start = std::chrono::steady_clock::now();

std::vector<pad_event> script;
size_t next_event = 0;
SDL_Joystick *attached[PADS] = {};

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
        why = "the time must be a number of seconds, not \"" + time + "\"";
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
        why = "unknown event \"" + what + "\" (attach, detach, down, up or axis)";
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
        why = "unexpected \"" + extra + "\" after the event";
        return false;
    }

    long n = 0;
    if (!whole_number(pad, n) || n < 0 || n >= PADS) {
        why = "the pad must be 0 to 3, not \"" + pad + "\"";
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
            why = "unknown button \"" + name + "\"";
            return false;
        }
        e.control = b;
    }
    if (e.what == pad_event::AXIS) {
        const SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(name.c_str());
        if (a == SDL_CONTROLLER_AXIS_INVALID || name != SDL_GameControllerGetStringForAxis(a)) {
            why = "unknown axis \"" + name + "\"";
            return false;
        }
        e.control = a;
        if (!whole_number(value, n) || n < -32768 || n > 32767) {
            why = "the axis value must be -32768 to 32767, not \"" + value + "\"";
            return false;
        }
        e.value = int(n);
    }
    return true;
}

SDL_Joystick *attach(int pad)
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
    return index < 0 ? nullptr : SDL_JoystickOpen(index);
}

void detach(SDL_Joystick *j)
{
    const SDL_JoystickID id = SDL_JoystickInstanceID(j);
    for (int i = 0; i < SDL_NumJoysticks(); i++)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    SDL_JoystickClose(j);
}

void apply(const pad_event &e)
{
    SDL_Joystick *&j = attached[e.pad];
    switch (e.what) {
    case pad_event::ATTACH:
        j = attach(e.pad);
        if (!j) fprintf(stderr, "hoplark: scripted pad %d: %s\n", e.pad, SDL_GetError());
        break;
    case pad_event::DETACH:
        if (j) detach(j);
        j = nullptr;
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
    std::istringstream in(text);
    std::string line;
    bool attached_now[PADS] = {};
    double last = 0;
    for (int n = 1; std::getline(in, line); n++) {
        line = line.substr(0, line.find('#'));
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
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

void pad_script_load(const char *path)
{
    std::ifstream f(path);
    std::stringstream text;
    if (f) text << f.rdbuf();
    if (!f || f.bad()) {
        fprintf(stderr, "hoplark: %s: cannot read the pad script: %s\n", path, strerror(errno));
        exit(2);
    }
    std::string why;
    script.clear();
    next_event = 0;
    if (!pad_script_parse(text.str(), script, why)) {
        fprintf(stderr, "hoplark: %s: %s\n", path, why.c_str());
        exit(2);
    }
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
    for (SDL_Joystick *&j : attached) {
        if (j) detach(j);
        j = nullptr;
    }
}
