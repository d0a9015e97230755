// test_gamepad.cpp: the gamepads' mapping onto the game's keys, through Allegro's own
// joystick interface with a scripted driver in place of the Linux one. The driver lays the
// axes out in sticks as the Linux driver does (pairs of axes, a lone last axis on its own)
// and reads an axis as held past a quarter of its range, so pads shaped like common ones
// can be played here: a two-stick pad with triggers and a d-pad reports 8 axes, the
// triggers resting at the far negative end.
#include "gamepad.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

namespace
{

constexpr int JOY_TYPE_SCRIPTED = AL_ID('S', 'C', 'R', 'P');

struct scripted_pad {
    std::vector<int> axes; // -32767 ... 32767
    std::vector<int> buttons;
};
std::vector<scripted_pad> pads; // what the driver finds when it starts and reads
bool plugged = true;            // false: the driver finds no pad when it starts

void lay_out(int i)
{
    JOYSTICK_INFO &j = joy[i];
    const int n = int(pads[size_t(i)].axes.size());
    j.flags = JOYFLAG_ANALOGUE;
    j.num_sticks = 0;
    for (int a = 0; a < n && j.num_sticks < MAX_JOYSTICK_STICKS; j.num_sticks++) {
        JOYSTICK_STICK_INFO &s = j.stick[j.num_sticks];
        s.flags = JOYFLAG_ANALOGUE | JOYFLAG_SIGNED;
        s.num_axis = a == n - 1 ? 1 : 2;
        a += s.num_axis;
    }
    j.num_buttons = int(pads[size_t(i)].buttons.size());
}

int scripted_init()
{
    if (pads.empty() || !plugged) return -1; // as the Linux driver does without a device
    num_joysticks = int(pads.size());
    for (int i = 0; i < num_joysticks; i++) lay_out(i);
    return 0;
}

void scripted_exit() {}

int scripted_poll()
{
    for (int i = 0; i < num_joysticks && i < int(pads.size()); i++) {
        const scripted_pad &p = pads[size_t(i)];
        int a = 0;
        for (int s = 0; s < joy[i].num_sticks; s++)
            for (int k = 0; k < joy[i].stick[s].num_axis; k++, a++) {
                JOYSTICK_AXIS_INFO &x = joy[i].stick[s].axis[k];
                const int v = p.axes[size_t(a)];
                x.pos = v * 127 / 32767;
                x.d1 = v < -8192;
                x.d2 = v > 8192;
            }
        for (int b = 0; b < joy[i].num_buttons; b++) joy[i].button[b].b = p.buttons[size_t(b)];
    }
    return 0;
}

JOYSTICK_DRIVER scripted = {
    JOY_TYPE_SCRIPTED, "",      "",      "Scripted pads", scripted_init, scripted_exit,
    scripted_poll,     nullptr, nullptr, nullptr,         nullptr};

// The joystick drivers install_joystick chooses from. Allegro takes the list from the
// system driver (the Linux list under X11, an empty one without a system), so the tests
// hand it theirs there: the scripted pads, then Allegro's "no joystick" driver, which
// autodetection falls back on as it does on a machine without pads.
_DRIVER_INFO scripted_list[] = {
    {JOY_TYPE_SCRIPTED, &scripted, TRUE}, {JOY_TYPE_NONE, &joystick_none, TRUE}, {0, nullptr, 0}};
_DRIVER_INFO *scripted_drivers()
{
    return scripted_list;
}

constexpr int REST = 0, FAR_LEFT = -32767, FAR_RIGHT = 32767, TRIGGER_REST = -32767;

// A pad with two sticks, two triggers and a d-pad (X, Y, LT, RX, RY, RT, HX, HY) and
// eleven buttons: A B X Y, LB RB, back start, guide, two stick clicks.
scripted_pad two_stick_pad()
{
    return {{REST, REST, TRIGGER_REST, REST, REST, TRIGGER_REST, REST, REST},
            std::vector<int>(11, 0)};
}
// A simple pad: a d-pad as two axes and ten buttons.
scripted_pad simple_pad()
{
    return {{REST, REST}, std::vector<int>(10, 0)};
}

const int ALL_KEYS[] = {KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN, KEY_ENTER,
                        KEY_ESC,  KEY_A,     KEY_D,  KEY_W,    KEY_SPACE};

// The keys the pads hold now, in ALL_KEYS' order as a string of 0/1.
std::string held()
{
    std::string s;
    for (int k : ALL_KEYS) s += pad_key(k) ? '1' : '0';
    return s;
}
std::string keys(std::initializer_list<int> ks)
{
    std::string s;
    for (int k : ALL_KEYS) s += std::find(ks.begin(), ks.end(), k) != ks.end() ? '1' : '0';
    return s;
}

// One Allegro for the whole program; the pads are set before the joystick is installed.
class Gamepad : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0);
        system_driver->joystick_drivers = scripted_drivers;
    }
    void start(std::vector<scripted_pad> p)
    {
        remove_joystick();
        pads = std::move(p);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        pad_start();
        EXPECT_EQ(num_joysticks, int(pads.size()));
        pad_menus(true);
        pad_poll();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    void poll(bool menus)
    {
        pad_menus(menus);
        pad_poll();
    }
};

TEST_F(Gamepad, NoPadsHoldNoKeysAndSayNothing)
{
    start({});
    EXPECT_EQ(num_joysticks, 0);
    for (bool menus : {true, false}) {
        poll(menus);
        EXPECT_EQ(held(), keys({}));
    }
}

// Play: each control of pad 1 alone, on both shapes of pad; pad 1 never holds player 2's
// keys and the triggers at rest hold nothing.
TEST_F(Gamepad, PlayMapsPadOneOntoPlayerOnesKeys)
{
    struct control {
        const char *what;
        int axis;  // -1: none
        int value; // for the axis
        int button;
        std::initializer_list<int> want;
    };
    const control controls[] = {
        {"at rest", -1, 0, -1, {}},
        {"stick left", 0, FAR_LEFT, -1, {KEY_LEFT}},
        {"stick right", 0, FAR_RIGHT, -1, {KEY_RIGHT}},
        {"stick a little right", 0, 8000, -1, {}},
        {"stick up", 1, FAR_LEFT, -1, {}},
        {"stick down", 1, FAR_RIGHT, -1, {}},
        {"button 1", -1, 0, 0, {KEY_UP}},
        {"button 2", -1, 0, 1, {KEY_UP}},
        {"button 3", -1, 0, 2, {KEY_UP}},
        {"button 4", -1, 0, 3, {KEY_UP}},
        {"button 5 (shoulder)", -1, 0, 4, {}},
        {"button 7 (back)", -1, 0, 6, {KEY_ESC}},
        {"button 8 (start)", -1, 0, 7, {KEY_ESC}},
        {"button 9", -1, 0, 8, {}},
    };
    for (bool two_sticks : {true, false})
        for (const control &c : controls) {
            SCOPED_TRACE(std::string(c.what) + (two_sticks ? ", two-stick pad" : ", simple pad"));
            scripted_pad p = two_sticks ? two_stick_pad() : simple_pad();
            if (c.axis >= 0) p.axes[size_t(c.axis)] = c.value;
            if (c.button >= 0) p.buttons[size_t(c.button)] = 1;
            start({p});
            poll(false);
            EXPECT_EQ(held(), keys(c.want));
        }
}

// The d-pad of a two-stick pad is its last stick; the stick that pairs the left trigger
// with the right stick's x axis walks nobody, pressed or not.
TEST_F(Gamepad, DpadWalksAndTriggersDoNot)
{
    struct control {
        int axis, value;
        std::initializer_list<int> want;
    };
    const control controls[] = {
        {6, FAR_LEFT, {KEY_LEFT}}, {6, FAR_RIGHT, {KEY_RIGHT}}, {2, FAR_RIGHT, {}},
        {3, FAR_LEFT, {}},         {5, FAR_RIGHT, {}},
    };
    for (const control &c : controls) {
        SCOPED_TRACE("axis " + std::to_string(c.axis) + " at " + std::to_string(c.value));
        scripted_pad p = two_stick_pad();
        p.axes[size_t(c.axis)] = c.value;
        start({p});
        poll(false);
        EXPECT_EQ(held(), keys(c.want));
    }
}

TEST_F(Gamepad, PadTwoDrivesPlayerTwoAlongsidePadOne)
{
    scripted_pad one = two_stick_pad(), two = simple_pad();
    one.axes[0] = FAR_RIGHT;
    two.axes[0] = FAR_LEFT;
    two.buttons[2] = 1;
    start({one, two});
    EXPECT_EQ(num_joysticks, 2);
    poll(false);
    EXPECT_EQ(held(), keys({KEY_RIGHT, KEY_A, KEY_W}));

    pads[1].axes[0] = FAR_RIGHT;
    pads[1].buttons[2] = 0;
    pads[0].buttons[0] = 1;
    poll(false);
    EXPECT_EQ(held(), keys({KEY_RIGHT, KEY_UP, KEY_D}));

    // Pad 2 does nothing in the menus, and its start button ends nothing.
    pads[1].buttons[7] = 1;
    pads[0] = two_stick_pad();
    poll(true);
    EXPECT_EQ(held(), keys({}));
}

// Menus: up and down move, a face button is Enter, but only once every face button has
// been let go since play ended (a jump held into the game-over screen does not leave it).
TEST_F(Gamepad, MenusTakeUpDownAndAFreshPressAsEnter)
{
    start({two_stick_pad()});
    pads[0].axes[1] = FAR_LEFT;
    poll(true);
    EXPECT_EQ(held(), keys({KEY_UP}));
    pads[0].axes[1] = FAR_RIGHT;
    poll(true);
    EXPECT_EQ(held(), keys({KEY_DOWN}));
    pads[0].axes[1] = REST;
    pads[0].axes[7] = FAR_LEFT; // the d-pad up
    poll(true);
    EXPECT_EQ(held(), keys({KEY_UP}));
    pads[0].axes[7] = REST;

    pads[0].buttons[0] = 1;
    poll(true);
    EXPECT_EQ(held(), keys({KEY_ENTER}));

    // Into play holding the button: a jump, not Enter; into the game-over screen still
    // holding it: nothing, until it is let go and pressed again.
    poll(false);
    EXPECT_EQ(held(), keys({KEY_UP}));
    poll(true);
    EXPECT_EQ(held(), keys({}));
    poll(true);
    EXPECT_EQ(held(), keys({}));
    pads[0].buttons[0] = 0;
    poll(true);
    EXPECT_EQ(held(), keys({}));
    pads[0].buttons[3] = 1;
    poll(true);
    EXPECT_EQ(held(), keys({KEY_ENTER}));

    // Start or back is Escape in the menus too (the game reads Escape only in play).
    pads[0].buttons[3] = 0;
    pads[0].buttons[7] = 1;
    poll(true);
    EXPECT_EQ(held(), keys({KEY_ESC}));
}

// Unplugged, the Linux driver goes on reporting what the pad last held (its reads fail and
// the state stays); the pad's device file goes away, and the game must then drop the pad.
// Plugged in again, it is read again. The device files are looked at twice a second.
TEST_F(Gamepad, UnpluggedPadHoldsNothingAndIsReadAgainWhenBack)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("hoplark-pads-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path node = dir / "js0";
    fclose(fopen(node.c_str(), "w"));
    pad_watch(dir.c_str());

    scripted_pad p = simple_pad();
    p.axes[0] = FAR_RIGHT;
    start({p});
    poll(false);
    ASSERT_EQ(held(), keys({KEY_RIGHT}));

    // until_held: polls until the pads hold want, for at most 5 s.
    auto until_held = [&](const std::string &want) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            poll(false);
            if (held() == want) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    };
    plugged = false;
    fs::remove(node);
    EXPECT_TRUE(until_held(keys({}))) << "the unplugged pad still holds " << held();
    EXPECT_EQ(num_joysticks, 0);

    plugged = true;
    fclose(fopen(node.c_str(), "w"));
    EXPECT_TRUE(until_held(keys({KEY_RIGHT}))) << "the pad plugged in again is not read";

    fs::remove_all(dir);
    pad_watch("/dev/input");
}

} // namespace
