// gamepad.cpp: the gamepads mapped onto the keys the game reads. The pads are read on the
// main thread only (Allegro's joy[] is written by poll_joystick); what they hold is
// published as one atomic word of key bits, which the timer thread's control tick reads
// through sys_key.
//
// Allegro's Linux joystick driver opens /dev/input/js0, js1, ... once and, when a pad is
// unplugged, goes on reporting whatever it last held. So the device files are looked at
// twice a second, and when the set of them changes the joystick support is installed
// afresh: an unplugged pad then holds nothing, and one plugged in is read.
#include "gamepad.h"

#include <allegro.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <string>

namespace
{

// The keys a pad can hold, one bit each.
enum : uint32_t {
    B_LEFT = 1 << 0,
    B_RIGHT = 1 << 1,
    B_UP = 1 << 2,
    B_DOWN = 1 << 3,
    B_ENTER = 1 << 4,
    B_ESC = 1 << 5,
    B_A = 1 << 6,
    B_D = 1 << 7,
    B_W = 1 << 8,
};

std::atomic<uint32_t> held{0};
bool installed = false;
std::string device_dir = "/dev/input";
unsigned devices = 0;  // bit i: device_dir/js<i> exists
int64_t next_look = 0; // when to look at the device files again (monotonic ms)
bool menus = true;
bool enter_armed = false; // menus: a face button counts as Enter once all were let go

// Buttons 1-4 are the face buttons of common pads; the Linux joystick driver numbers the
// select (back) and start buttons 7 and 8 on pads laid out like the common ones.
constexpr int FACE_BUTTONS = 4;
constexpr int BACK_BUTTON = 6, START_BUTTON = 7;

struct pad_state {
    bool left = false, right = false, up = false, down = false, face = false, start = false;
};

void stick_into(const JOYSTICK_STICK_INFO &s, pad_state &p)
{
    if (s.num_axis < 2) return; // a lone axis is a throttle or a trigger, not a direction
    p.left |= s.axis[0].d1 != 0;
    p.right |= s.axis[0].d2 != 0;
    p.up |= s.axis[1].d1 != 0;
    p.down |= s.axis[1].d2 != 0;
}

// The first stick (the left stick, or the d-pad on simple pads) and the last one (the
// d-pad on pads with two sticks and triggers; the sticks between pair up triggers with
// stick axes, which rest far off centre).
pad_state read_pad(const JOYSTICK_INFO &j)
{
    pad_state p;
    if (j.num_sticks > 0) stick_into(j.stick[0], p);
    if (j.num_sticks > 1) stick_into(j.stick[j.num_sticks - 1], p);
    for (int b = 0; b < j.num_buttons && b < FACE_BUTTONS; b++) p.face |= j.button[b].b != 0;
    for (int b : {BACK_BUTTON, START_BUTTON})
        if (b < j.num_buttons) p.start |= j.button[b].b != 0;
    return p;
}

unsigned present_devices()
{
    unsigned bits = 0;
    struct stat st;
    for (int i = 0; i < MAX_JOYSTICKS; i++)
        if (stat((device_dir + "/js" + std::to_string(i)).c_str(), &st) == 0) bits |= 1u << i;
    return bits;
}

int64_t now_ms()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void install()
{
    if (installed) remove_joystick();
    devices = present_devices();
    installed = install_joystick(JOY_TYPE_AUTODETECT) == 0;
    held.store(0, std::memory_order_relaxed);
}

} // namespace

void pad_start()
{
    install();
    next_look = now_ms() + 500;
}

void pad_watch(const char *dir)
{
    device_dir = dir;
    devices = present_devices();
}

void pad_poll()
{
    const int64_t t = now_ms();
    if (t >= next_look) {
        next_look = t + 500;
        if (present_devices() != devices) install();
    }
    if (!installed || num_joysticks == 0) return;
    poll_joystick();
    uint32_t bits = 0;
    const pad_state one = read_pad(joy[0]);
    if (menus) {
        if (!one.face) enter_armed = true;
        if (one.up) bits |= B_UP;
        if (one.down) bits |= B_DOWN;
        if (one.face && enter_armed) bits |= B_ENTER;
    } else {
        if (one.left) bits |= B_LEFT;
        if (one.right) bits |= B_RIGHT;
        if (one.face) bits |= B_UP;
    }
    if (one.start) bits |= B_ESC;
    if (num_joysticks > 1 && !menus) {
        const pad_state two = read_pad(joy[1]);
        if (two.left) bits |= B_A;
        if (two.right) bits |= B_D;
        if (two.face) bits |= B_W;
    }
    held.store(bits, std::memory_order_relaxed);
}

void pad_menus(bool on)
{
    if (on != menus) enter_armed = false;
    menus = on;
    if (installed && num_joysticks > 0) pad_poll();
}

int pad_key(int k)
{
    uint32_t bit = 0;
    switch (k) {
    case KEY_LEFT:
        bit = B_LEFT;
        break;
    case KEY_RIGHT:
        bit = B_RIGHT;
        break;
    case KEY_UP:
        bit = B_UP;
        break;
    case KEY_DOWN:
        bit = B_DOWN;
        break;
    case KEY_ENTER:
        bit = B_ENTER;
        break;
    case KEY_ESC:
        bit = B_ESC;
        break;
    case KEY_A:
        bit = B_A;
        break;
    case KEY_D:
        bit = B_D;
        break;
    case KEY_W:
        bit = B_W;
        break;
    default:
        return 0;
    }
    return (held.load(std::memory_order_relaxed) & bit) != 0;
}
