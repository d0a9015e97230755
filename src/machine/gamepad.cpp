// gamepad.cpp: the gamepads mapped onto the keys the game reads. SDL's game controller API
// names each pad's controls by their place (south/east/west/north face buttons, back,
// start, shoulders, d-pad; triggers are axes) on Xbox, PlayStation, Switch and generic
// pads alike, through its mapping database, and tells when pads come and go. SDL is called
// on the main thread only; what the pads hold is published as one atomic word of key
// bits, which the timer thread's control tick reads through sys_key.
#include "gamepad.h"
#include "padscript.h"

#include <SDL.h>
#include <allegro.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{

// What a pad's control does, whatever the pad.
enum role : unsigned {
    WALK_LEFT = 1 << 0,
    WALK_RIGHT = 1 << 1,
    MENU_UP = 1 << 2,
    MENU_DOWN = 1 << 3,
    FACE = 1 << 4, // jumps in play, Enter in the menus
    END = 1 << 5,  // Escape: ends a match
};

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
    {SDL_CONTROLLER_BUTTON_START, END},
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
// A stick counts as pushed beyond a quarter of its travel from the centre.
constexpr int DEAD_ZONE = 8192;

// The keys a role holds: in play for the pad of player 1 and of player 2, and in the menus
// for any pad (a face button there only once armed, see pad_slot).
struct role_keys {
    unsigned role;
    int player1, player2, menus; // Allegro KEY_* numbers, 0 for none
};
constexpr role_keys KEYS_OF[] = {
    {WALK_LEFT, KEY_LEFT, KEY_A, 0},  {WALK_RIGHT, KEY_RIGHT, KEY_D, 0},
    {MENU_UP, 0, 0, KEY_UP},          {MENU_DOWN, 0, 0, KEY_DOWN},
    {FACE, KEY_UP, KEY_W, KEY_ENTER}, {END, KEY_ESC, KEY_ESC, KEY_ESC},
};

// The keys a pad can hold; bit i of the published word is PAD_KEYS[i].
constexpr int PAD_KEYS[] = {KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN, KEY_ENTER,
                            KEY_ESC,  KEY_A,     KEY_D,  KEY_W};

uint32_t bit_of(int k)
{
    for (size_t i = 0; i < sizeof PAD_KEYS / sizeof PAD_KEYS[0]; i++)
        if (PAD_KEYS[i] == k) return 1u << i;
    return 0;
}

// One player's pad: player 1 is slots[0], player 2 slots[1].
struct pad_slot {
    SDL_GameController *pad = nullptr;
    SDL_JoystickID id = -1;
    bool armed = false; // menus: a face button counts as Enter once all were let go
};
pad_slot slots[2];

std::atomic<uint32_t> held{0};
bool started = false;
bool menus = true;
thread_local bool main_thread = false; // set on the thread that called pad_start

unsigned roles_of(SDL_GameController *c)
{
    unsigned r = 0;
    for (const button_role &b : BUTTONS)
        if (SDL_GameControllerGetButton(c, b.button)) r |= b.does;
    for (const axis_role &a : AXES) {
        const int v = SDL_GameControllerGetAxis(c, a.axis);
        if (v < -DEAD_ZONE) r |= a.below;
        if (v > DEAD_ZONE) r |= a.above;
    }
    return r;
}

// A pad came (SDL's device index): it takes the lowest free slot, if any. SDL may tell of
// a pad more than once (a new mapping for it, say); one already in a slot stays there.
void arrived(int index)
{
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    for (const pad_slot &s : slots)
        if (s.pad && s.id == id) return;
    for (int i = 0; i < 2; i++) {
        pad_slot &s = slots[i];
        if (s.pad) continue;
        s.pad = SDL_GameControllerOpen(index);
        if (!s.pad) return; // gone again already, or unreadable: it holds nothing
        s.id = id;
        s.armed = false;
        SDL_GameControllerSetPlayerIndex(s.pad, i); // the pad's player lights, where it has them
        return;
    }
}

// A pad went (SDL's instance id): its slot is free, and what it held is let go.
void left(SDL_JoystickID id)
{
    for (pad_slot &s : slots)
        if (s.pad && s.id == id) {
            SDL_GameControllerClose(s.pad);
            s = pad_slot{};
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
        for (const role_keys &k : KEYS_OF) {
            if (!(r & k.role)) continue;
            const int key = menus ? (k.role == FACE && !s.armed ? 0 : k.menus)
                                  : (i == 0 ? k.player1 : k.player2);
            bits |= bit_of(key);
        }
    }
    held.store(bits, std::memory_order_relaxed);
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
            fprintf(stderr, "hoplark: %s: no scripted pads: %s\n", script, SDL_GetError());
            exit(2);
        }
        fprintf(stderr, "hoplark: gamepads cannot be read (%s); the keyboard works as always\n",
                SDL_GetError());
        return;
    }
    // The pads are read as they are whenever the keys are; SDL's per-change events would
    // only fill its queue.
    for (Uint32 t :
         {SDL_JOYAXISMOTION, SDL_JOYBALLMOTION, SDL_JOYHATMOTION, SDL_JOYBUTTONDOWN,
          SDL_JOYBUTTONUP, SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERBUTTONDOWN,
          SDL_CONTROLLERBUTTONUP, SDL_CONTROLLERTOUCHPADDOWN, SDL_CONTROLLERTOUCHPADMOTION,
          SDL_CONTROLLERTOUCHPADUP, SDL_CONTROLLERSENSORUPDATE, SDL_SENSORUPDATE})
        SDL_EventState(t, SDL_IGNORE);
    started = true;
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
    pad_script_stop();
    SDL_Quit();
    started = false;
    held.store(0, std::memory_order_relaxed);
}

void pad_poll()
{
    if (!main_thread || !started) return; // other threads read only their own main_thread
    pad_script_step();
    SDL_Event e;
    while (SDL_PollEvent(&e)) { // reads the pads too
        if (e.type == SDL_CONTROLLERDEVICEADDED) arrived(e.cdevice.which);
        if (e.type == SDL_CONTROLLERDEVICEREMOVED) left(e.cdevice.which);
    }
    publish();
}

void pad_menus(bool on)
{
    if (on != menus)
        for (pad_slot &s : slots) s.armed = false;
    menus = on;
    pad_poll();
}

int pad_key(int k)
{
    return (held.load(std::memory_order_relaxed) & bit_of(k)) != 0;
}
