// measure_play.cpp: the play loop as the game runs it, flat out or at a frame limit, with
// the measuring player kept alive in the crowd; the frame-rate phase by crowd and the copy
// to the display by scale.
#include "measure.h"
#include "crowd.h"
#include "crowd_index.h"
#include "display.h"
#include "platform.h"
#include "startup.h"

#include <xalleg.h>

#include <atomic>

namespace measure
{

// Waits until the X server has carried out every request the program made so far: a
// frame copied to the screen is then in the server's frame buffer.
void x_sync()
{
    XLOCK();
    XSync(_xwin.display, False);
    XUNLOCK();
}

namespace
{
std::atomic<int64_t> control_calls{0};
} // namespace

// Player control tick kept alive. Called by the timer thread 200 times a second during
// the frame-rate phases, instead of tavek_go itself: the measuring player stands in the
// crowd and is touched again and again, and the real tick would remove itself the next
// time it found the player dead; writing tav_zyje first keeps it installed, and the main
// thread revives the player before every frame too.
void keep_alive_tavek_go()
{
    control_calls.fetch_add(1, std::memory_order_relaxed);
    tav_zyje = 1;
    tavek_go();
}

// A one-player match with n enemies activated, started by the menu's "1 Player", with
// control in place of the control tick that the menu installs, and measure as its play
// loop. The bonus points keep the coins far above the coin rule's limit, so that only the
// end of a phase ends play. At the end of play control goes first, as the control tick
// does in the game (it re-installs the jump tick on every call).
void play_match(s32 n, uint32_t seed, timer_proc control, const std::function<void()> &measure)
{
    match_parts parts;
    parts.menu = [&] {
        ref_crowd(n, seed);
        zep_index_reset();
        bonus_points = 1 << 24;
        menu_enter(1);
        sys_remove_int(tavek_go);
        sys_install_int(control, CONTROL_PERIOD);
        return true;
    };
    parts.play = [&] {
        measure();
        sys_remove_int(control);
    };
    if (match_run(parts) == MATCH_NO_MEMORY) game_fail("out of memory for the score popups");
}

// The play loop as the game runs it, for the given time, the player revived before every
// frame. The time includes the X server catching up with the last frame.
play_figures play_loop(double seconds)
{
    play_figures f;
    f.ktory_start = ktory;
    const int64_t t0 = now_ns();
    const int64_t end = t0 + int64_t(seconds * 1e9);
    for (;;) {
        if (tav_zyje == 0) ++f.touched;
        tav_zyje = 1;
        if (!play_continues()) {
            // The timer thread may find the player touched again between the revival
            // and the loop's test (which reads the pads first): that is the crowd, not
            // an end of play.
            if (tav_zyje == 0 && !sys_key(KEY_ESC)) {
                ++f.touched;
                if (now_ns() >= end) break;
                continue;
            }
            f.ended = true;
            break;
        }
        play_frame();
        ++f.frames;
        if (now_ns() >= end) break;
    }
    x_sync();
    f.fps = double(f.frames) / seconds_since(t0);
    f.ktory_end = ktory;
    return f;
}

// Copies the unchanged buffer to the screen for the given time; frames a second.
double blit_loop(double seconds)
{
    const int64_t t0 = now_ns();
    const int64_t end = t0 + int64_t(seconds * 1e9);
    int64_t frames = 0;
    do {
        sys_present();
        ++frames;
    } while (now_ns() < end);
    x_sync();
    return double(frames) / seconds_since(t0);
}

crowd_figures measure_crowd(const options &o, s32 n)
{
    crowd_figures c;
    c.crowd = n;
    for (int r = 0; r < o.rounds; r++) {
        c.blit.push_back(blit_loop(o.seconds));

        play_figures p;
        play_match(n, uint32_t(42 + r), keep_alive_tavek_go, [&] {
            // The control tick's first timer pass comes early and catches up (see
            // rate_of): let it pass before counting its calls.
            sys_rest(100);
            const int64_t calls0 = control_calls.load(std::memory_order_relaxed);
            const int64_t t0 = now_ns();
            p = play_loop(o.seconds);
            c.play_seconds += seconds_since(t0);
            c.control_calls += control_calls.load(std::memory_order_relaxed) - calls0;
        });

        c.play.push_back(p.fps);
        c.rounds.push_back(p);
    }
    return c;
}

// The copy to the display at each scale: the window opened again at 640k x 480k, then the
// blit-only and play loops as for the crowds, at the rate phase's crowd. The scales take
// turns round by round, so that a change in the shared machine's load falls on all alike.
std::vector<scale_figures> measure_scales(const options &o)
{
    std::vector<scale_figures> v(o.scales.size());
    options one = o;
    one.rounds = 1;
    for (int r = 0; r < o.rounds; r++)
        for (size_t i = 0; i < o.scales.size(); i++) {
            scale_figures &f = v[i];
            f.scale = o.scales[i];
            if (!display_open(f.scale)) game_fail("measure: no window at all");
            f.in_force = display_scale() == f.scale;
            if (!f.in_force) continue;
            const crowd_figures c = measure_crowd(one, o.rate_crowd);
            f.c.crowd = c.crowd;
            f.c.blit.push_back(c.blit[0]);
            f.c.play.push_back(c.play[0]);
            f.c.rounds.push_back(c.rounds[0]);
        }
    display_open(1);
    return v;
}

} // namespace measure
