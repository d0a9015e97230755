// gamepad.cpp: the gamepads mapped onto the keys the game reads. SDL's game controller API
// names each pad's controls by their place (south/east/west/north face buttons, back,
// start, shoulders, d-pad; triggers are axes) on Xbox, PlayStation, Switch and generic
// pads alike, through its mapping database, and tells when pads come and go. SDL is called
// on the main thread only; what the pads hold is published as one atomic word of key
// bits, which the timer thread's control tick reads through sys_key.
#include "gamepad.h"
#include "pad_roles.h"
#include "padscript.h"

#include <SDL.h>
#include <allegro.h>

#include <atomic>
#include <deque>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{

using namespace pad_roles; // the roles and the keys they hold

// The mapping, all of it. Controls not listed (triggers, shoulders, the right stick, the
// stick clicks, guide, paddles, touchpad) do nothing.
struct button_role {
    SDL_GameControllerButton button;
    unsigned does;
};
constexpr button_role BUTTONS[] = {
    {SDL_CONTROLLER_BUTTON_A, FACE},
    {SDL_CONTROLLER_BUTTON_B, FACE},
    {SDL_CONTROLLER_BUTTON_X, FACE},
    {SDL_CONTROLLER_BUTTON_Y, FACE},
    {SDL_CONTROLLER_BUTTON_BACK, END},
    {SDL_CONTROLLER_BUTTON_START, PAUSE},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, WALK_LEFT},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, WALK_RIGHT},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, MENU_UP},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, MENU_DOWN},
};
struct axis_role {
    SDL_GameControllerAxis axis;
    unsigned below, above; // past the dead zone on the negative, the positive side
};
constexpr axis_role AXES[] = {
    {SDL_CONTROLLER_AXIS_LEFTX, WALK_LEFT, WALK_RIGHT},
    {SDL_CONTROLLER_AXIS_LEFTY, MENU_UP, MENU_DOWN},
};
// The stick's dead zone (pad_roles.h) in SDL's axis units.
constexpr int DEAD_ZONE_AXIS = int(DEAD_ZONE * 32768);

// The keys a pad can hold; bit i of the published word is PAD_KEYS[i].
constexpr int PAD_KEYS[] = {KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN, KEY_ENTER,
                            KEY_ESC,  KEY_A,     KEY_D,  KEY_W,    KEY_PAUSE};

// What SDL's button b does (0 for nothing).
unsigned role_of_button(int b)
{
    for (const button_role &r : BUTTONS)
        if (r.button == b) return r.does;
    return 0;
}

uint32_t bit_of(int k)
{
    for (size_t i = 0; i < sizeof PAD_KEYS / sizeof PAD_KEYS[0]; i++)
        if (PAD_KEYS[i] == k) return 1u << i;
    return 0;
}

// One pad the game has opened: a player's (slots[0] is player 1, slots[1] player 2) or one
// waiting in line for a free place.
struct pad_slot {
    SDL_GameController *pad = nullptr;
    SDL_JoystickID id = -1;
    bool armed = false;   // menus: a face button counts as Enter once all were let go
    unsigned blocked = 0; // roles held when the focus came back, ignored until let go
    unsigned face = 0;    // the face buttons down, as the events told (bit per button)
    unsigned stick = 0;   // the roles the left stick held, as the events told
};
pad_slot slots[2];
std::deque<pad_slot> waiting; // in the order they arrived

std::atomic<uint32_t> held{0};
bool started = false;
bool menus = true;
bool focus = true;
uint32_t pressed = 0, waited = 0;      // taps not yet read (bits as in held); see pad_pass_done
thread_local bool main_thread = false; // set on the thread that called pad_start

// What the left stick holds, and what the whole pad holds.
unsigned stick_roles(SDL_GameController *c)
{
    unsigned r = 0;
    for (const axis_role &a : AXES) {
        const int v = SDL_GameControllerGetAxis(c, a.axis);
        if (v < -DEAD_ZONE_AXIS) r |= a.below;
        if (v > DEAD_ZONE_AXIS) r |= a.above;
    }
    return r;
}
unsigned roles_of(SDL_GameController *c)
{
    unsigned r = stick_roles(c);
    for (const button_role &b : BUTTONS)
        if (SDL_GameControllerGetButton(c, b.button)) r |= b.does;
    return r;
}
unsigned face_bits(SDL_GameController *c)
{
    unsigned f = 0;
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; b++)
        if (role_of_button(b) == FACE &&
            SDL_GameControllerGetButton(c, SDL_GameControllerButton(b)))
            f |= 1u << b;
    return f;
}

// The keys the roles hold for the pad in place i (0 or 1), in the current phase.
uint32_t keys_of(unsigned r, int i, bool armed)
{
    uint32_t bits = 0;
    for (const role_keys &k : KEYS_OF) {
        if (!(r & k.role)) continue;
        bits |= bit_of(key_of(k, i, menus, armed));
    }
    return bits;
}

// The place of the pad with SDL's instance id: 0 or 1, 2 for one waiting, -1 for none.
pad_slot *find(SDL_JoystickID id, int &place)
{
    for (place = 0; place < 2; place++)
        if (slots[place].pad && slots[place].id == id) return &slots[place];
    place = 2;
    for (pad_slot &w : waiting)
        if (w.id == id) return &w;
    place = -1;
    return nullptr;
}

// The pad p takes place i (a pad waiting in line was not followed: it is read afresh).
void seat(int i, const pad_slot &p)
{
    slots[i] = p;
    slots[i].blocked = 0;
    slots[i].face = face_bits(p.pad);
    slots[i].stick = stick_roles(p.pad);
    SDL_GameControllerSetPlayerIndex(p.pad, i); // the pad's player lights, where it has them
}

// Free places are taken by the pads waiting longest; and while no match runs, a pad left
// alone in player 2's place moves to player 1's, who is the one playing in "1 Player".
void fill_places()
{
    for (int i = 0; i < 2; i++)
        if (!slots[i].pad && !waiting.empty()) {
            seat(i, waiting.front());
            waiting.pop_front();
        }
    if (menus && !slots[0].pad && slots[1].pad) {
        seat(0, slots[1]);
        slots[1] = pad_slot{};
    }
}

// A pad came (SDL's device index): it takes the lowest free place, or waits in line. SDL
// may tell of a pad more than once (a new mapping for it, say); one it has stays where it is.
void arrived(int index)
{
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    int place;
    if (find(id, place)) return;
    pad_slot p;
    p.pad = SDL_GameControllerOpen(index);
    if (!p.pad) return; // gone again already, or unreadable: it holds nothing
    p.id = id;
    for (int i = 0; i < 2; i++)
        if (!slots[i].pad) {
            seat(i, p);
            return;
        }
    SDL_GameControllerSetPlayerIndex(p.pad, -1);
    waiting.push_back(p);
}

// A pad went (SDL's instance id): what it held is let go, and its place is taken again.
void left(SDL_JoystickID id)
{
    int place;
    pad_slot *p = find(id, place);
    if (!p) return;
    SDL_GameControllerClose(p->pad);
    if (place == 2)
        waiting.erase(waiting.begin() + (p - &waiting.front()));
    else
        *p = pad_slot{};
    fill_places();
}

// A control of the pad in place i went down (roles r): the keys it holds count as pressed
// until read, however soon it is let go.
void press(int i, unsigned r)
{
    pad_slot &s = slots[i];
    if (!focus) return;
    pressed |= keys_of(r & ~s.blocked, i, s.armed);
}

// A control went up: the roles it held are free of the focus's block.
void release(int i, unsigned r)
{
    slots[i].blocked &= ~r;
}

void event(const SDL_Event &e)
{
    int place = -1;
    if (e.type == SDL_CONTROLLERDEVICEADDED) arrived(e.cdevice.which);
    if (e.type == SDL_CONTROLLERDEVICEREMOVED) left(e.cdevice.which);
    if (e.type == SDL_CONTROLLERBUTTONDOWN || e.type == SDL_CONTROLLERBUTTONUP) {
        pad_slot *s = find(e.cbutton.which, place);
        if (!s || place == 2) return;
        const unsigned r = role_of_button(e.cbutton.button);
        const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        if (r == FACE) {
            const unsigned bit = 1u << e.cbutton.button;
            s->face = down ? s->face | bit : s->face & ~bit;
            if (menus && !down && s->face == 0) s->armed = true;
        }
        if (down)
            press(place, r);
        else
            release(place, r);
    }
    if (e.type == SDL_CONTROLLERAXISMOTION) {
        pad_slot *s = find(e.caxis.which, place);
        if (!s || place == 2) return;
        for (const axis_role &a : AXES) {
            if (a.axis != e.caxis.axis) continue;
            const unsigned mine = a.below | a.above;
            const unsigned now = (e.caxis.value < -DEAD_ZONE_AXIS ? a.below : 0) |
                                 (e.caxis.value > DEAD_ZONE_AXIS ? a.above : 0);
            press(place, now & ~s->stick);
            release(place, s->stick & mine & ~now);
            s->stick = (s->stick & ~mine) | now;
        }
    }
}

void publish()
{
    uint32_t bits = 0;
    for (int i = 0; i < 2; i++) {
        pad_slot &s = slots[i];
        if (!s.pad) continue;
        const unsigned r = roles_of(s.pad);
        if (menus && !(r & FACE)) s.armed = true;
        s.blocked &= r;
        if (focus) bits |= keys_of(r & ~s.blocked, i, s.armed);
    }
    held.store(bits, std::memory_order_relaxed);
}

void drain()
{
    SDL_Event e;
    while (SDL_PollEvent(&e)) event(e); // reads the pads too
}

} // namespace

void pad_start()
{
    main_thread = true;
    // SDL's pad support alone: the game keeps its own signal handling, and SDL opens no
    // window and no sound.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const char *script = getenv("HOPLARK_PAD_SCRIPT");
    const bool scripted = script && *script;
    if (scripted) pad_script_load(script); // before SDL starts: a bad script says so first
    if (SDL_Init(SDL_INIT_GAMECONTROLLER) != 0) {
        if (scripted) {
            fprintf(stderr, "hoplark: %s: no scripted pads: %s\n", pad_script_name().c_str(),
                    SDL_GetError());
            exit(2);
        }
        fprintf(stderr, "hoplark: gamepads cannot be read (%s); the keyboard works as always\n",
                SDL_GetError());
        return;
    }
    // The pads are read as they are whenever the keys are; of SDL's events only the pads'
    // presses and stick moves are kept (the joystick events carry them to the game
    // controller events), so that a tap between two reads counts.
    for (Uint32 t : {SDL_JOYBALLMOTION, SDL_CONTROLLERTOUCHPADDOWN, SDL_CONTROLLERTOUCHPADMOTION,
                     SDL_CONTROLLERTOUCHPADUP, SDL_CONTROLLERSENSORUPDATE, SDL_SENSORUPDATE})
        SDL_EventState(t, SDL_IGNORE);
    started = true;
    focus = true;
    static bool registered = false;
    if (!registered) atexit(pad_stop);
    registered = true;
}

void pad_stop()
{
    if (!started) return;
    for (pad_slot &s : slots) {
        if (s.pad) SDL_GameControllerClose(s.pad);
        s = pad_slot{};
    }
    for (pad_slot &w : waiting) SDL_GameControllerClose(w.pad);
    waiting.clear();
    pad_script_stop();
    SDL_Quit();
    started = false;
    menus = true;
    pressed = waited = 0;
    held.store(0, std::memory_order_relaxed);
}

void pad_poll()
{
    if (!main_thread || !started) return; // other threads read only their own main_thread
    pad_script_step();
    drain();
    fill_places();
    publish();
}

void pad_menus(bool on)
{
    if (!main_thread || !started) {
        menus = on;
        return;
    }
    pad_script_step();
    drain(); // what came before the change, in the phase it came in
    if (on != menus) {
        for (pad_slot &s : slots) s.armed = false;
        fill_places(); // a match starts: a lone pad plays player 1
    }
    menus = on;
    fill_places();
    publish();
}

void pad_focus(bool in)
{
    if (!main_thread || !started || in == focus) return;
    focus = in;
    drain();
    if (in) // what is still held counts once it is let go and pressed again
        for (pad_slot &s : slots)
            if (s.pad) s.blocked = roles_of(s.pad);
    pressed = waited = 0;
    publish();
}

int pad_key(int k)
{
    return (held.load(std::memory_order_relaxed) & bit_of(k)) != 0;
}

bool pad_take_press(int k)
{
    if (!main_thread) return false;
    const uint32_t bit = bit_of(k);
    const bool was = pressed & bit;
    pressed &= ~bit;
    waited &= ~bit;
    return was;
}

void pad_pass_done()
{
    if (!main_thread) return;
    pressed &= ~waited;
    waited = pressed;
}
