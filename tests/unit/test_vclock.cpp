// The virtual clock against the rules of Allegro 4.4's timer: each case drives a few
// callbacks through installs, re-timings and removals and compares the calls made, each
// written NAME@TIME in timer units.
#include "vmachine.h"

#include "game.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{

// Shared by the tests below and not cleared by vclock::reset(), so a test that compares it has to
// empty it first.
std::string log_text;
bool in_call = false;
bool overlapped = false;
std::function<void(char, int)> action; // runs inside every call: (callback, call number)
int call_no[3];

// C is both the letter logged and the index into call_no, so only 'A' to 'C' fit the three
// counters.
template <char C> void cb()
{
    // A call starting before the previous one has returned finds in_call still set. The overlapped
    // flag then stays set until the next case clears it, even though the inner call resets in_call
    // on its way out.
    if (in_call) overlapped = true;
    in_call = true;
    // The std::string wrapper makes each + an append; on a bare const char * adding C would be
    // pointer arithmetic.
    log_text += std::string(log_text.empty() ? "" : " ") + C + "@" + std::to_string(vclock::now());
    // Counted before action runs, so the first call is number 1.
    int n = ++call_no[C - 'A'];
    if (action) action(C, n);
    in_call = false;
}

const timer_proc A = cb<'A'>, B = cb<'B'>, C = cb<'C'>;

struct clock_case {
    const char *name;
    std::function<void()> script; // installs, advances, removals
    const char *calls;            // the calls expected, in order
};

// The 16 slots: a family of distinct callbacks.
template <int N> void slot_cb() {}
// The fold over the comma operator installs from left to right, slot_cb<0> first, each with its
// own period: 1000, 1001 and so on.
template <int... N> void install_all(std::integer_sequence<int, N...>)
{
    (sys_install_int(slot_cb<N>, 1000 + N), ...);
}

} // namespace

TEST(VClock, FollowsAllegrosTimerRules)
{
    // The scripts capture nothing and work only through the globals above and the clock. They are
    // stored here and run later, in the loop after the table.
    const clock_case cases[] = {
        {"a new install is first called one full period later",
         [] {
             vclock::advance_to(5);
             sys_install_int(A, 100);
             vclock::advance_to(305);
         },
         "A@105 A@205 A@305"},
        {"re-installing with the same period changes nothing",
         [] {
             sys_install_int(A, 100);
             for (int t = 0; t <= 350; t += 7) {
                 // Steps of 7 jump over the due times, for example from 98 to 105, yet the call is
                 // logged at 100: during a call the clock shows the due time, not the target of
                 // the advance.
                 vclock::advance_to(t);
                 sys_install_int(A, 100);
             }
             vclock::advance_to(400);
         },
         "A@100 A@200 A@300 A@400"},
        {"a longer period moves the pending call later by the difference",
         [] {
             sys_install_int(A, 100);
             vclock::advance_to(150); // next call due at 200
             sys_install_int(A, 300); // due at 200 + 200
             vclock::advance_to(1000);
         },
         "A@100 A@400 A@700 A@1000"},
        {"a shorter period already overdue is called at once until caught up",
         [] {
             sys_install_int(A, 1000);
             vclock::advance_to(290); // due at 1000
             // The due time moves by the difference in periods, 1000 - 900 = 100, which already
             // lies in the past. Both owed calls are logged at 290, and the next ones fall on the
             // regular grid at 300 and 400.
             sys_install_int(A, 100); // due at 100: the calls due at 100 and 200 are owed
             vclock::advance_to(290);
             vclock::advance_to(400);
         },
         "A@290 A@290 A@300 A@400"},
        {"a callback removing itself mid catch-up gets no further call",
         [] {
             action = [](char c, int n) {
                 if (c == 'A' && n == 2) sys_remove_int(A);
             };
             sys_install_int(A, 1000);
             sys_install_int(B, 250);
             vclock::advance_to(950);
             sys_install_int(A, 100); // due at 100: nine calls owed
             // Only two of the nine owed calls are made, both at 950, since the second one removes
             // A.
             vclock::advance_to(2000);
         },
         "B@250 B@500 B@750 A@950 A@950 B@1000 B@1250 B@1500 B@1750 B@2000"},
        {"an install from inside a callback counts from the time of that call",
         [] {
             action = [](char c, int n) {
                 if (c == 'A' && n == 1) sys_install_int(B, 30);
             };
             sys_install_int(A, 100);
             vclock::advance_to(200);
         },
         "A@100 B@130 B@160 B@190 A@200"},
        {"a callback may re-time and remove others",
         [] {
             action = [](char c, int n) {
                 // The pending call moves by 200 - 50 = 150, from 50 to 200. There it ties with A,
                 // whose slot was taken first.
                 if (c == 'A' && n == 1) sys_install_int(B, 200); // B due 50 -> 200
                 // C has run at 70 and would be due again at 140, but A's second call at 80
                 // removes it.
                 if (c == 'A' && n == 2) sys_remove_int(C);
             };
             sys_install_int(A, 40);
             sys_install_int(B, 50);
             sys_install_int(C, 70);
             vclock::advance_to(200);
         },
         "A@40 C@70 A@80 A@120 A@160 A@200 B@200"},
        {"removing itself and installing itself again restarts the countdown",
         [] {
             action = [](char c, int n) {
                 if (c == 'A' && n == 1) {
                     // Removing first drops the old countdown, so the install counts a full 100
                     // from the current call at 60, giving 160 and then 260.
                     sys_remove_int(A);
                     sys_install_int(A, 100);
                 }
             };
             sys_install_int(A, 60);
             vclock::advance_to(300);
         },
         "A@60 A@160 A@260"},
        {"removing a callback that is not installed does nothing",
         [] {
             sys_install_int(A, 100);
             sys_remove_int(B);
             sys_remove_int(A);
             sys_remove_int(A);
             sys_install_int(C, 100);
             vclock::advance_to(200);
         },
         "C@100 C@200"},
        {"calls come in due-time order, ties by slot",
         [] {
             sys_install_int(A, 30);
             sys_install_int(B, 20);
             vclock::advance_to(60);
         },
         "B@20 A@30 B@40 A@60 B@60"},
        {"in burst mode each slot catches up fully before the next one",
         [] {
             vclock::set_burst(true);
             sys_install_int(A, 30);
             sys_install_int(B, 20);
             // A owes the calls due at 30 and 60, B those due at 20, 40 and 60. All five are
             // logged at 60, the time of the wake, not at their due times.
             vclock::advance_to(60);
         },
         "A@60 A@60 B@60 B@60 B@60"},
        {"burst mode wakes about every 10 ms",
         [] {
             vclock::set_burst(true);
             sys_install_int(A, 10000);
             // The calls due at 10000 and 20000 wait for the wakes at 11932 and 23864. A third
             // wake would come at 35796, past the target, so the call due at 30000 is made when
             // the advance ends there.
             vclock::advance_to(30000);
         },
         "A@11932 A@23864 A@30000"},
    };
    for (const clock_case &c : cases) {
        SCOPED_TRACE(c.name);
        // Slots, time and burst mode must not carry over from the previous case; the scripts count
        // on starting at time 0.
        vclock::reset();
        log_text.clear();
        action = nullptr;
        overlapped = false;
        // The actions choose what to do by call number, so counts left from an earlier case would
        // make them miss their cue.
        call_no[0] = call_no[1] = call_no[2] = 0;
        c.script();
        EXPECT_EQ(log_text, c.calls);
        EXPECT_FALSE(overlapped);
    }
    // Later tests install A too, and must not run an action left by whichever case comes last.
    action = nullptr;
}

TEST(VClock, SixteenSlotsAtMost)
{
    vclock::reset();
    install_all(std::make_integer_sequence<int, 16>());
    EXPECT_EQ(vclock::installed_count(), 16);
    sys_install_int(A, 100);         // no free slot: refused, as install_int_ex does
    sys_install_int(slot_cb<3>, 50); // re-timing needs no new slot
    EXPECT_FALSE(vclock::installed(A));
    EXPECT_EQ(vclock::period(slot_cb<3>), 50);
    // Only the refused install of A counts as a failure; re-timing slot_cb<3> with all slots taken
    // does not.
    EXPECT_EQ(vclock::install_failures(), 1);
    sys_remove_int(slot_cb<0>);
    sys_install_int(A, 100); // takes the freed slot
    EXPECT_TRUE(vclock::installed(A));
    EXPECT_EQ(vclock::max_installed(), 16);
}

TEST(VClock, RestAdvancesTimeAndKeysSamplesTunesAreRecorded)
{
    vclock::reset();
    log_text.clear();
    sys_install_int(A, vclock::ms(50));
    sys_rest(200);
    EXPECT_EQ(vclock::now(), vclock::ms(200));
    // Calls at 50, 100, 150 and 200 ms: one due exactly when the rest ends is included.
    EXPECT_EQ(vclock::calls(A), 4u);

    vclock::set_key(KEY_UP, true);
    EXPECT_NE(sys_key(KEY_UP), 0);
    EXPECT_EQ(sys_key(KEY_LEFT), 0);
    vclock::release_keys();
    EXPECT_EQ(sys_key(KEY_UP), 0);

    sys_play_sample(OBJ_JUMP);
    sys_play_midi(OBJ_TUNE, true);
    sys_stop_midi();
    sys_play_midi(OBJ_END, false);
    ASSERT_EQ(vclock::samples().size(), 1u);
    // Nothing has advanced the clock since the rest, so the sample carries its end time.
    EXPECT_EQ(vclock::samples()[0].t, vclock::ms(200));
    EXPECT_EQ(vclock::sample_count(OBJ_JUMP), 1);
    EXPECT_EQ(vclock::tune_playing(), OBJ_END);
    // The stop is recorded as well: play, stop, play.
    EXPECT_EQ(vclock::midi_calls().size(), 3u);
}
