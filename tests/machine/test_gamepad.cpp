// test_gamepad.cpp: the gamepads' mapping onto the game's keys, through SDL's own game
// controller support with SDL virtual pads plugged in and out, and the pad scripts.
#include "gamepad.h"
#include "padscript.h"

#include <SDL.h>
#include <allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{

// A virtual pad plugged into SDL. The default one has an axis and a button for each of
// SDL's controls, numbered as SDL numbers them, and SDL maps it itself.
struct vpad {
    SDL_Joystick *j = nullptr;

    explicit vpad(int nbuttons = SDL_CONTROLLER_BUTTON_MAX, int naxes = SDL_CONTROLLER_AXIS_MAX,
                  int nhats = 0, Uint16 vendor = 0, Uint16 product = 0)
    {
        SDL_VirtualJoystickDesc d;
        SDL_zero(d);
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = Uint16(naxes);
        d.nbuttons = Uint16(nbuttons);
        d.nhats = Uint16(nhats);
        d.vendor_id = vendor;
        d.product_id = product;
        d.name = "test pad";
        const int index = SDL_JoystickAttachVirtualEx(&d);
        EXPECT_GE(index, 0) << SDL_GetError();
        j = SDL_JoystickOpen(index);
        EXPECT_NE(j, nullptr) << SDL_GetError();
    }
    vpad(const vpad &) = delete;
    ~vpad() { unplug(); }

    void button(int b, bool down = true)
    {
        EXPECT_EQ(SDL_JoystickSetVirtualButton(j, b, down ? SDL_PRESSED : SDL_RELEASED), 0);
    }
    void axis(int a, int v) { EXPECT_EQ(SDL_JoystickSetVirtualAxis(j, a, Sint16(v)), 0); }
    void hat(Uint8 v) { EXPECT_EQ(SDL_JoystickSetVirtualHat(j, 0, v), 0); }
    // SDL reads the pads' changes as a real pad's come, without the game reading the pads.
    static void delivered() { SDL_JoystickUpdate(); }
    void unplug()
    {
        if (!j) return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(j);
        for (int i = 0; i < SDL_NumJoysticks(); i++)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
        SDL_JoystickClose(j);
        j = nullptr;
    }
};

const struct {
    int key;
    const char *name;
} ALL_KEYS[] = {{KEY_LEFT, "Left"},   {KEY_RIGHT, "Right"}, {KEY_UP, "Up"},      {KEY_DOWN, "Down"},
                {KEY_ENTER, "Enter"}, {KEY_ESC, "Escape"},  {KEY_A, "A"},        {KEY_D, "D"},
                {KEY_W, "W"},         {KEY_SPACE, "Space"}, {KEY_PAUSE, "Pause"}};

// The keys the pads hold now, as their names.
std::string held()
{
    std::string s;
    for (const auto &k : ALL_KEYS)
        if (pad_key(k.key)) s += std::string(s.empty() ? "" : " ") + k.name;
    return s;
}
std::string keys(std::initializer_list<int> ks)
{
    std::string s;
    for (const auto &k : ALL_KEYS)
        if (std::find(ks.begin(), ks.end(), k.key) != ks.end())
            s += std::string(s.empty() ? "" : " ") + k.name;
    return s;
}

// pads_show: polls in the mode given and returns what the pads hold.
std::string pads_show(bool menus)
{
    pad_menus(menus);
    pad_poll();
    return held();
}

// SDL's pad support started afresh for each test, as the game starts it.
class Gamepad : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        unsetenv("HOPLARK_PAD_SCRIPT");
        testing::internal::CaptureStderr();
        pad_start();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(pads_show(false), "");
    }
    void TearDown() override { pad_stop(); }
};

constexpr int FULL = 32767, FULL_NEG = -32768;

// Each control alone, on the pad of player 1 and of player 2 in play and in the menus.
// Triggers, shoulders, the right stick, guide and the stick clicks hold nothing: a match
// goes on whatever they do.
TEST_F(Gamepad, EachControlHoldsItsKeys)
{
    struct control {
        const char *what;
        int button, axis, value; // -1: none
        std::initializer_list<int> player1, player2, menus;
    };
    const control controls[] = {
        {"a", SDL_CONTROLLER_BUTTON_A, -1, 0, {KEY_UP}, {KEY_W}, {KEY_ENTER}},
        {"b", SDL_CONTROLLER_BUTTON_B, -1, 0, {KEY_UP}, {KEY_W}, {KEY_ENTER}},
        {"x", SDL_CONTROLLER_BUTTON_X, -1, 0, {KEY_UP}, {KEY_W}, {KEY_ENTER}},
        {"y", SDL_CONTROLLER_BUTTON_Y, -1, 0, {KEY_UP}, {KEY_W}, {KEY_ENTER}},
        {"back", SDL_CONTROLLER_BUTTON_BACK, -1, 0, {KEY_ESC}, {KEY_ESC}, {KEY_ESC}},
        {"start", SDL_CONTROLLER_BUTTON_START, -1, 0, {KEY_PAUSE}, {KEY_PAUSE}, {}},
        {"dpleft", SDL_CONTROLLER_BUTTON_DPAD_LEFT, -1, 0, {KEY_LEFT}, {KEY_A}, {}},
        {"dpright", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, -1, 0, {KEY_RIGHT}, {KEY_D}, {}},
        {"dpup", SDL_CONTROLLER_BUTTON_DPAD_UP, -1, 0, {}, {}, {KEY_UP}},
        {"dpdown", SDL_CONTROLLER_BUTTON_DPAD_DOWN, -1, 0, {}, {}, {KEY_DOWN}},
        {"stick left", -1, SDL_CONTROLLER_AXIS_LEFTX, FULL_NEG, {KEY_LEFT}, {KEY_A}, {}},
        {"stick right", -1, SDL_CONTROLLER_AXIS_LEFTX, FULL, {KEY_RIGHT}, {KEY_D}, {}},
        {"stick up", -1, SDL_CONTROLLER_AXIS_LEFTY, FULL_NEG, {}, {}, {KEY_UP}},
        {"stick down", -1, SDL_CONTROLLER_AXIS_LEFTY, FULL, {}, {}, {KEY_DOWN}},
        {"left trigger", -1, SDL_CONTROLLER_AXIS_TRIGGERLEFT, FULL, {}, {}, {}},
        {"right trigger", -1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, FULL, {}, {}, {}},
        {"right stick", -1, SDL_CONTROLLER_AXIS_RIGHTX, FULL, {}, {}, {}},
        {"left shoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, -1, 0, {}, {}, {}},
        {"right shoulder", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, -1, 0, {}, {}, {}},
        {"guide", SDL_CONTROLLER_BUTTON_GUIDE, -1, 0, {}, {}, {}},
        {"left stick click", SDL_CONTROLLER_BUTTON_LEFTSTICK, -1, 0, {}, {}, {}},
    };
    vpad one, two;
    for (const control &c : controls) {
        SCOPED_TRACE(c.what);
        for (int player : {1, 2}) {
            vpad &p = player == 1 ? one : two;
            EXPECT_EQ(pads_show(true), "");
            if (c.button >= 0) p.button(c.button);
            if (c.axis >= 0) p.axis(c.axis, c.value);
            EXPECT_EQ(pads_show(true), keys(c.menus)) << "player " << player << " in the menus";
            EXPECT_EQ(pads_show(false), keys(player == 1 ? c.player1 : c.player2))
                << "player " << player << " in play";
            if (c.button >= 0) p.button(c.button, false);
            if (c.axis >= 0) p.axis(c.axis, 0);
            EXPECT_EQ(pads_show(false), "");
        }
    }

    // Both triggers pulled and both shoulders pressed together, on both pads.
    for (vpad *p : {&one, &two}) {
        p->axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, FULL);
        p->axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, FULL);
        p->button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
        p->button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    }
    EXPECT_EQ(pads_show(false), "");
}

// The stick counts as pushed beyond a quarter of its travel, on both of its axes.
TEST_F(Gamepad, StickDeadZoneEdges)
{
    struct edge {
        int value;
        std::initializer_list<int> play, menus; // the stick along x in play, along y in menus
    };
    const edge edges[] = {
        {0, {}, {}},
        {8192, {}, {}},
        {8193, {KEY_RIGHT}, {KEY_DOWN}},
        {-8192, {}, {}},
        {-8193, {KEY_LEFT}, {KEY_UP}},
        {FULL_NEG, {KEY_LEFT}, {KEY_UP}},
    };
    vpad p;
    for (const edge &e : edges) {
        SCOPED_TRACE(e.value);
        p.axis(SDL_CONTROLLER_AXIS_LEFTX, e.value);
        EXPECT_EQ(pads_show(false), keys(e.play));
        p.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
        p.axis(SDL_CONTROLLER_AXIS_LEFTY, e.value);
        EXPECT_EQ(pads_show(true), keys(e.menus));
        p.axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    }
}

// The first pad to arrive plays player 1, whichever it is.
TEST_F(Gamepad, PadsPlayInTheOrderTheyArrive)
{
    for (bool walker_first : {true, false}) {
        SCOPED_TRACE(walker_first ? "the walker first" : "the jumper first");
        vpad first, second;
        vpad &walker = walker_first ? first : second, &jumper = walker_first ? second : first;
        // The pads arrive as SDL tells of them, however many calls apart.
        walker.axis(SDL_CONTROLLER_AXIS_LEFTX, FULL);
        jumper.button(SDL_CONTROLLER_BUTTON_Y);
        jumper.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        EXPECT_EQ(pads_show(false),
                  walker_first ? keys({KEY_RIGHT, KEY_A, KEY_W}) : keys({KEY_LEFT, KEY_UP, KEY_D}));
        first.unplug();
        second.unplug();
        EXPECT_EQ(pads_show(false), "");
    }
    // One arrives, is read, then the other.
    vpad jumper;
    jumper.button(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(pads_show(false), keys({KEY_UP}));
    vpad walker;
    walker.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(pads_show(false), keys({KEY_UP, KEY_D}));
}

// Unplugging one pad lets go of what it held at once and stops only that pad; a pad
// plugged in later takes the free place, and a third pad waits for none.
TEST_F(Gamepad, UnpluggedPadStopsAloneAndItsPlaceIsTakenAgain)
{
    for (int gone : {0, 1}) {
        SCOPED_TRACE("player " + std::to_string(gone + 1) + "'s pad unplugged");
        vpad one, two;
        one.button(SDL_CONTROLLER_BUTTON_A);
        one.axis(SDL_CONTROLLER_AXIS_LEFTX, FULL);
        two.axis(SDL_CONTROLLER_AXIS_LEFTX, FULL);
        EXPECT_EQ(pads_show(false), keys({KEY_RIGHT, KEY_UP, KEY_D}));

        (gone == 0 ? one : two).unplug();
        EXPECT_EQ(pads_show(false), gone == 0 ? keys({KEY_D}) : keys({KEY_RIGHT, KEY_UP}));
        EXPECT_EQ(pads_show(false), gone == 0 ? keys({KEY_D}) : keys({KEY_RIGHT, KEY_UP}));

        vpad back;
        back.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        EXPECT_EQ(pads_show(false),
                  gone == 0 ? keys({KEY_LEFT, KEY_D}) : keys({KEY_RIGHT, KEY_UP, KEY_A}));

        vpad third; // both places taken: it plays nobody
        third.button(SDL_CONTROLLER_BUTTON_START);
        third.axis(SDL_CONTROLLER_AXIS_LEFTX, FULL_NEG);
        EXPECT_EQ(pads_show(false),
                  gone == 0 ? keys({KEY_LEFT, KEY_D}) : keys({KEY_RIGHT, KEY_UP, KEY_A}));
    }
}

// Menus: a face button is Enter only once the pad's face buttons were all let go since
// play ended (a jump held into the game-over screen does not leave it), pad by pad.
TEST_F(Gamepad, MenusTakeAFreshFacePressAsEnter)
{
    vpad one, two;
    EXPECT_EQ(pads_show(true), "");
    one.button(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(pads_show(true), keys({KEY_ENTER}));
    EXPECT_EQ(pads_show(false), keys({KEY_UP})); // into play holding it: a jump

    two.button(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(pads_show(false), keys({KEY_UP, KEY_W}));
    EXPECT_EQ(pads_show(true), ""); // into the game-over screen holding both
    one.button(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_EQ(pads_show(true), "");
    one.button(SDL_CONTROLLER_BUTTON_X);
    EXPECT_EQ(pads_show(true), keys({KEY_ENTER})); // pad 1 pressed afresh; pad 2 still held
    one.button(SDL_CONTROLLER_BUTTON_X, false);
    EXPECT_EQ(pads_show(true), "");

    // A pad that arrives with a face button held.
    two.unplug();
    vpad late;
    late.button(SDL_CONTROLLER_BUTTON_Y);
    EXPECT_EQ(pads_show(true), "");
    late.button(SDL_CONTROLLER_BUTTON_Y, false);
    EXPECT_EQ(pads_show(true), "");
    late.button(SDL_CONTROLLER_BUTTON_Y);
    EXPECT_EQ(pads_show(true), keys({KEY_ENTER}));
}

// A pad numbered as PlayStation pads are under some kernel drivers (the triggers also as
// buttons 6 and 7, where other pads have back and start), with its mapping given to SDL for
// its GUID, plays as SDL's own mapping of the default pad does, control for control.
TEST_F(Gamepad, PlayStationMappingPlaysLikeTheDefault)
{
    vpad ps(13, 6, 1, 0x054c, 0x09cc); // Sony's USB ids, as a real pad has them
    char guid[64];
    SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(ps.j), guid, sizeof guid);
    const std::string mapping =
        std::string(guid) +
        ",test pad PlayStation layout,a:b0,b:b1,y:b2,x:b3,leftshoulder:b4,rightshoulder:b5,"
        "lefttrigger:a2,righttrigger:a5,back:b8,start:b9,guide:b10,leftstick:b11,"
        "rightstick:b12,leftx:a0,lefty:a1,rightx:a3,righty:a4,dpup:h0.1,dpright:h0.2,"
        "dpdown:h0.4,dpleft:h0.8,platform:Linux,";
    ASSERT_GE(SDL_GameControllerAddMapping(mapping.c_str()), 0) << SDL_GetError();
    EXPECT_EQ(pads_show(false), "");

    struct pair {
        const char *what;
        int ps_button, ps_axis, ps_hat; // on the PlayStation pad (-1: none)
        int button, axis;               // the same control on the default pad
    };
    const pair pairs[] = {
        {"cross", 0, -1, -1, SDL_CONTROLLER_BUTTON_A, -1},
        {"square", 3, -1, -1, SDL_CONTROLLER_BUTTON_X, -1},
        {"share", 8, -1, -1, SDL_CONTROLLER_BUTTON_BACK, -1},
        {"options", 9, -1, -1, SDL_CONTROLLER_BUTTON_START, -1},
        {"L2 as a button", 6, -1, -1, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, -1},
        {"R2 as a button", 7, -1, -1, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, -1},
        {"L2 pulled", -1, 2, -1, -1, SDL_CONTROLLER_AXIS_TRIGGERLEFT},
        {"R1", 5, -1, -1, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, -1},
        {"hat left", -1, -1, SDL_HAT_LEFT, SDL_CONTROLLER_BUTTON_DPAD_LEFT, -1},
        {"stick right", -1, 0, -1, -1, SDL_CONTROLLER_AXIS_LEFTX},
    };
    std::vector<std::string> ps_keys, usual_keys;
    for (const pair &p : pairs) {
        if (p.ps_button >= 0) ps.button(p.ps_button);
        if (p.ps_axis >= 0) ps.axis(p.ps_axis, FULL);
        if (p.ps_hat >= 0) ps.hat(Uint8(p.ps_hat));
        ps_keys.push_back(std::string(p.what) + ": " + pads_show(false));
        if (p.ps_button >= 0) ps.button(p.ps_button, false);
        if (p.ps_axis >= 0) ps.axis(p.ps_axis, 0);
        if (p.ps_hat >= 0) ps.hat(SDL_HAT_CENTERED);
    }
    ps.unplug();
    vpad def;
    for (const pair &p : pairs) {
        if (p.button >= 0) def.button(p.button);
        if (p.axis >= 0) def.axis(p.axis, FULL);
        usual_keys.push_back(std::string(p.what) + ": " + pads_show(false));
        if (p.button >= 0) def.button(p.button, false);
        if (p.axis >= 0) def.axis(p.axis, 0);
    }
    EXPECT_EQ(ps_keys, usual_keys);
    // And they do something: the face buttons jump, options pauses the match, and so on.
    EXPECT_EQ(usual_keys[0], "cross: " + keys({KEY_UP}));
    EXPECT_EQ(usual_keys[3], "options: " + keys({KEY_PAUSE}));
    EXPECT_EQ(usual_keys[8], "hat left: " + keys({KEY_LEFT}));
}

// Only the thread that started the pads reads them; the timer thread's reads of the keys
// see what the main thread published last.
TEST_F(Gamepad, OtherThreadsOnlyReadWhatWasPublished)
{
    vpad p;
    EXPECT_EQ(pads_show(false), "");
    p.button(SDL_CONTROLLER_BUTTON_A);
    std::thread([] { pad_poll(); }).join();
    EXPECT_EQ(held(), "");
    pad_poll();
    EXPECT_EQ(held(), keys({KEY_UP}));
}

// Who plays with which pad, as the pads' player lights show it (SDL's player index: 0 is
// player 1, 1 player 2, -1 a pad waiting in line), through plugs and unplugs in the menus
// and in play: a pad that finds both places taken waits, the one waiting longest takes the
// first place freed, and a pad left alone as player 2 takes player 1's place as soon as no
// match runs.
TEST_F(Gamepad, EveryPadFindsAPlace)
{
    enum act { PLUG, UNPLUG, MENUS, PLAY };
    struct step {
        act what;
        int pad;             // 0-3 for PLUG and UNPLUG
        const char *players; // each pad's player index, "-" for a pad not plugged in
    };
    const step steps[] = {
        {PLUG, 0, "0 - - -"},   {PLUG, 1, "0 1 - -"},    {PLUG, 2, "0 1 -1 -"},
        {PLUG, 3, "0 1 -1 -1"}, {UNPLUG, 0, "- 1 0 -1"}, // the first in line takes it
        {UNPLUG, 2, "- 1 - 0"}, {UNPLUG, 3, "- 0 - -"},  // alone as player 2: player 1
        {PLUG, 2, "- 0 1 -"},   {UNPLUG, 2, "- 0 - -"},  {PLUG, 0, "1 0 - -"},
        {PLAY, 0, "1 0 - -"},   {UNPLUG, 1, "1 - - -"}, // mid-match it stays player 2
        {PLUG, 3, "1 - - 0"},   {UNPLUG, 3, "1 - - -"},  {MENUS, 0, "0 - - -"}, // the match is over
        {PLAY, 0, "0 - - -"},   {PLUG, 2, "0 - 1 -"},
    };
    std::unique_ptr<vpad> pads[4];
    auto players = [&] {
        std::string s;
        for (auto &p : pads) {
            if (!s.empty()) s += ' ';
            s += p ? std::to_string(SDL_JoystickGetPlayerIndex(p->j)) : "-";
        }
        return s;
    };
    bool menus = true;
    pad_menus(menus);
    for (const step &st : steps) {
        const char *names[] = {"plug", "unplug", "menus", "play"};
        SCOPED_TRACE(testing::Message() << names[st.what] << " " << st.pad << " -> " << st.players);
        if (st.what == PLUG) pads[st.pad] = std::make_unique<vpad>();
        if (st.what == UNPLUG) pads[st.pad].reset();
        if (st.what == MENUS || st.what == PLAY) menus = st.what == MENUS;
        pad_menus(menus);
        pad_poll();
        EXPECT_EQ(players(), st.players);
    }
    // And the places play: pad 0, moved to player 1, walks player 1; pad 2 walks player 2.
    pads[0]->button(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    pads[2]->button(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(pads_show(false), keys({KEY_LEFT, KEY_A}));
}

// Without the window's focus the pads hold nothing and their presses are not kept; when it
// comes back, a control still held acts only once let go and pressed again.
TEST_F(Gamepad, PadsActOnlyForTheWindowInFront)
{
    vpad p;
    p.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(pads_show(false), keys({KEY_RIGHT}));
    pad_focus(false);
    EXPECT_EQ(held(), ""); // let go at once
    p.button(SDL_CONTROLLER_BUTTON_START);
    vpad::delivered();
    p.button(SDL_CONTROLLER_BUTTON_START, false);
    p.button(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(pads_show(false), "");
    EXPECT_FALSE(pad_take_press(KEY_PAUSE));
    pad_focus(true);
    EXPECT_EQ(pads_show(false), ""); // right and a still held
    p.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    EXPECT_EQ(pads_show(false), "");
    p.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(pads_show(false), keys({KEY_RIGHT}));
    EXPECT_TRUE(pad_take_press(KEY_RIGHT));
    p.button(SDL_CONTROLLER_BUTTON_A, false); // let go and pressed again between two reads
    vpad::delivered();
    p.button(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(pads_show(false), keys({KEY_RIGHT, KEY_UP}));
}

// A press let go before the next read still counts, once, for the main thread's loops; a
// press no pass read within a whole pass is dropped.
TEST_F(Gamepad, ATapBetweenTwoReadsCountsOnce)
{
    struct tap {
        const char *what;
        bool menus;
        int button, axis, value;
        int key;
    } taps[] = {
        {"dpdown in the menus", true, SDL_CONTROLLER_BUTTON_DPAD_DOWN, -1, 0, KEY_DOWN},
        {"stick up in the menus", true, -1, SDL_CONTROLLER_AXIS_LEFTY, FULL_NEG, KEY_UP},
        {"a in the menus", true, SDL_CONTROLLER_BUTTON_A, -1, 0, KEY_ENTER},
        {"start in play", false, SDL_CONTROLLER_BUTTON_START, -1, 0, KEY_PAUSE},
        {"back on the game-over screen", true, SDL_CONTROLLER_BUTTON_BACK, -1, 0, KEY_ESC},
    };
    vpad p;
    for (const tap &t : taps) {
        SCOPED_TRACE(t.what);
        auto press_and_let_go = [&] {
            if (t.button >= 0) p.button(t.button);
            if (t.axis >= 0) p.axis(t.axis, t.value);
            vpad::delivered();
            if (t.button >= 0) p.button(t.button, false);
            if (t.axis >= 0) p.axis(t.axis, 0);
        };
        EXPECT_EQ(pads_show(t.menus), "");
        press_and_let_go();
        EXPECT_EQ(pads_show(t.menus), "");
        pad_pass_done(); // the pass in which it came ends
        EXPECT_TRUE(pad_take_press(t.key));
        EXPECT_FALSE(pad_take_press(t.key)); // once

        press_and_let_go();
        pad_poll();
        pad_pass_done();
        pad_pass_done(); // a whole pass went by without reading it
        EXPECT_FALSE(pad_take_press(t.key));
    }

    // A tap of a face button in play is a jump: the game-over screen, which reads only
    // Enter, lets it go by.
    EXPECT_EQ(pads_show(false), "");
    p.button(SDL_CONTROLLER_BUTTON_A);
    vpad::delivered();
    p.button(SDL_CONTROLLER_BUTTON_A, false);
    pad_menus(true);
    EXPECT_FALSE(pad_take_press(KEY_ENTER));
    EXPECT_TRUE(pad_take_press(KEY_UP));
}

// The review's pad scripts, played as the game plays them: each menu pass reads the pads
// three times (Down, Up, Enter), polling before each read.
class PadScripts : public ::testing::Test
{
  protected:
    std::string file = testing::TempDir() + "pads-" + std::to_string(getpid());
    void TearDown() override
    {
        pad_stop();
        unsetenv("HOPLARK_PAD_SCRIPT");
        remove(file.c_str());
    }
    void start(const char *script)
    {
        FILE *f = fopen(file.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs(script, f);
        fclose(f);
        setenv("HOPLARK_PAD_SCRIPT", file.c_str(), 1);
        pad_start();
    }
    // One menu pass: which of Down, Up and Enter it took.
    std::string menu_pass()
    {
        std::string took;
        for (const auto &k : {std::pair{KEY_DOWN, "Down"}, {KEY_UP, "Up"}, {KEY_ENTER, "Enter"}}) {
            pad_poll();
            if (pad_key(k.first) | pad_take_press(k.first)) took += std::string(k.second) + " ";
        }
        pad_pass_done();
        return took;
    }
};

// A down and up of the same control at the same instant reaches the menus' Enter once.
TEST_F(PadScripts, ATapAtOneInstantIsSeenByTheMenus)
{
    start("0 attach 0\n0 down 0 a\n0 up 0 a\n0 down 0 dpdown\n0 up 0 dpdown\n");
    pad_menus(true);
    std::string took;
    for (int i = 0; i < 6; i++) took += menu_pass();
    EXPECT_EQ(took, "Enter Down ");
}

// A pad attached as another is detached, at the same instant: the new one arrives as SDL
// tells of it and takes the free place.
TEST_F(PadScripts, ASwapAtOneInstantKeepsTheNewPad)
{
    start("0 attach 0\n0 attach 1\n0 down 1 a\n0 attach 2\n0 detach 0\n0 down 2 dpleft\n");
    pad_menus(false);
    for (int i = 0; i < 5; i++) pad_poll();
    EXPECT_EQ(held(), keys({KEY_LEFT, KEY_W}));
}

// Files a pad script must not be: each refused with its reason, at once.
TEST(PadScript, RefusesWhatIsNotASmallRegularFile)
{
    const std::string dir = testing::TempDir() + "padscript-" + std::to_string(getpid());
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    const std::string fifo = dir + "/fifo", big = dir + "/big", edge = dir + "/edge";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    {
        std::string line = "0 attach 0 # " + std::string(PAD_SCRIPT_MAX_BYTES, 'x');
        FILE *f = fopen(big.c_str(), "w");
        fwrite(line.data(), 1, PAD_SCRIPT_MAX_BYTES + 1 - 13 + 13, f); // one byte too many
        fclose(f);
        f = fopen(edge.c_str(), "w");
        fwrite(line.data(), 1, PAD_SCRIPT_MAX_BYTES, f); // just fits
        fclose(f);
    }
    const struct {
        std::string path, why;
    } bad[] = {
        {dir, "the pad script is not a regular file (a directory)"},
        {"/dev/zero", "the pad script is not a regular file (a character device)"},
        {fifo, "the pad script is not a regular file (a FIFO)"},
        {big, "the pad script is larger than 1048576 bytes"},
        {dir + "/none", "cannot read the pad script: No such file or directory"},
    };
    for (const auto &b : bad) {
        SCOPED_TRACE(b.path);
        std::string text, why;
        EXPECT_FALSE(pad_script_read(b.path.c_str(), text, why));
        EXPECT_EQ(why, b.why);
    }
    std::string text, why;
    EXPECT_TRUE(pad_script_read(edge.c_str(), text, why)) << why;
    EXPECT_EQ(text.size(), PAD_SCRIPT_MAX_BYTES);
    for (const std::string &f : {fifo, big, edge}) remove(f.c_str());
    rmdir(dir.c_str());
}

// Bytes a terminal would act on never reach it: a control character in a line is an error
// that shows it escaped, and so is any odd byte in a word the message quotes. A UTF-8 byte
// order mark at the start is skipped.
TEST(PadScript, ControlBytesAreRefusedAndShownEscaped)
{
    const struct {
        std::string text, why; // why empty: the script is good
    } cases[] = {
        {std::string("0 attach 0\n1 down 0 a\0b\n", 25),
         "line 2: a control character (\\x00) in \"1 down 0 a\\x00b\""},
        {"0 attach 0\n1 down 0 \x1b[2Ja\n",
         "line 2: a control character (\\x1b) in \"1 down 0 \\x1b[2Ja\""},
        {"0 attach 0\x7f\n", "line 1: a control character (\\x7f) in \"0 attach 0\\x7f\""},
        {"0 attach 0\n1 down 0 \xc2\x9b"
         "2J\n",
         "line 2: unknown button \"\\xc2\\x9b2J\""},
        {"\xef\xbb\xbf"
         "0 attach 0\r\n1 down 0 a\r\n",
         ""},
        {"\xef\xbb\xbf"
         "\xef\xbb\xbf"
         "0 attach 0\n",
         "line 1: the time must be a number of seconds, not \"\\xef\\xbb\\xbf0\""},
        {"0 attach 0\t# a tab\n", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<pad_event> ev;
        std::string why;
        EXPECT_EQ(pad_script_parse(c.text, ev, why), c.why.empty());
        EXPECT_EQ(why, c.why);
    }
}

// Pad scripts: the events of a good one, and the line and reason of each kind of bad line.
TEST(PadScript, ReadsEventsAndNamesTheBadLine)
{
    std::vector<pad_event> ev;
    std::string why;
    ASSERT_TRUE(pad_script_parse("# two pads\n"
                                 "0.5 attach 0\n"
                                 "\n"
                                 "1 attach 3   # the fourth\n"
                                 "1.25 down 0 dpleft\n"
                                 "2 axis 3 lefttrigger -32768\n"
                                 "2 up 0 dpleft\n"
                                 "3 detach 0\n",
                                 ev, why))
        << why;
    ASSERT_EQ(ev.size(), 6u);
    EXPECT_EQ(ev[0].what, pad_event::ATTACH);
    EXPECT_EQ(ev[0].t, 0.5);
    EXPECT_EQ(ev[1].pad, 3);
    EXPECT_EQ(ev[1].line, 4);
    EXPECT_EQ(ev[2].what, pad_event::DOWN);
    EXPECT_EQ(ev[2].control, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(ev[3].control, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    EXPECT_EQ(ev[3].value, -32768);
    EXPECT_EQ(ev[5].what, pad_event::DETACH);

    const struct {
        const char *line, *why;
    } bad[] = {
        {"x attach 0", "the time must be a number of seconds, not \"x\""},
        {"-1 attach 0", "the time must be a number of seconds, not \"-1\""},
        {"0.5 attach 0", "the time 0.5 is earlier than the line before"},
        {"2 press 0 a", "unknown event \"press\" (attach, detach, down, up or axis)"},
        {"2 attach 4", "the pad must be 0 to 3, not \"4\""},
        {"2 attach", "\"attach\" needs a pad"},
        {"2 attach 0", "pad 0 is attached already"},
        {"2 down 1 a", "pad 1 is not attached"},
        {"2 down 0", "\"down\" needs a pad and a button"},
        {"2 down 0 A", "unknown button \"A\""},
        {"2 up 0 lefttrigger", "unknown button \"lefttrigger\""},
        {"2 axis 0 +leftx 5", "unknown axis \"+leftx\""},
        {"2 axis 0 leftx", "\"axis\" needs a pad, an axis and a value"},
        {"2 axis 0 leftx 32768", "the axis value must be -32768 to 32767, not \"32768\""},
        {"2 axis 0 leftx 0.5", "the axis value must be -32768 to 32767, not \"0.5\""},
        {"2 detach 0 now", "unexpected \"now\" after the event"},
    };
    for (const auto &b : bad) {
        SCOPED_TRACE(b.line);
        ev.clear();
        EXPECT_FALSE(pad_script_parse(std::string("1 attach 0\n# a comment\n") + b.line, ev, why));
        EXPECT_EQ(why, std::string("line 3: ") + b.why);
    }
}

} // namespace
