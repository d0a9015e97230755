// measure_main.cpp: hoplark-measure, figures of the real game in a real X window, with Allegro's
// own timer thread: how long start-up takes to the first menu frame, how many frames a second the
// play loop draws against a plain copy of the buffer to the screen, and how often the
// control, walk and time ticks really run while the play loop draws flat out, what
// the copy to the display costs at each whole scale of the window, and the processor time
// the game and the X server spend on a second of play, flat out, at a frame limit and at the
// game's default one.
//
//   hoplark-measure [--seconds S] [--rounds R] [--crowds N,N,...] [--rate-seconds S]
//                   [--rate-crowd N] [--startup-runs K] [--scales K,K,...]
//                   [--screen-depth 16|32] [--max-fps N] [--cpu-fps N]
//                   [--cpu-crowds N,N,...] [--cpu-scales K,K,...]
//
// Everything but the scale and CPU phases runs in a 640 x 480 window (scale 1). The scale
// phase needs an X screen at least 640k x 480k for the largest scale k. --screen-depth 16
// opens every window at 16 bits a pixel, as the game did before it chose the desktop's
// depth. --max-fps N puts the game's frame limit (hoplark --max-fps N) on the frame-rate,
// callback and scale phases (which otherwise run flat out, unlike the game); the CPU phase
// plays each crowd at each scale flat out, at --cpu-fps frames a second and at the game's
// default limit (the refresh rate of the window's monitor) in turn, whatever --max-fps says.
//
// Prints a table, then the same figures as one line of JSON. Needs an X display. The
// phases live in files of their own, listed in measure.h.
#include "measure.h"

#include "display.h"
#include "frame_limit.h"
#include "startup.h"

#include <xalleg.h>

#include <cstdio>
#include <cstring>

using namespace measure;

int main(int argc, char **argv)
{
    if (argc == 3 && strcmp(argv[1], "--startup-child") == 0) return startup_child(argv[2]);
    const options o = parse(argc, argv);

    // Start-up first, while this process has no window and no threads of its own. A desktop
    // always has other clients connected; with none, the X server resets itself each time
    // a run's game leaves, and the next run's connection waits for the reset (~50 ms). One
    // idle connection stands in for the desktop.
    if (o.screen_depth != 0) display_force_depth(o.screen_depth);
    std::vector<double> startup;
    Display *desktop = XOpenDisplay(nullptr);
    for (int i = 0; i < o.startup_runs; i++) startup.push_back(startup_run());
    if (desktop) XCloseDisplay(desktop);

    game_init(1);
    frame_limit_set(o.max_fps);
    figures f;
    f.startup = startup;
    f.server = x_server_pid();
    for (s32 n : o.crowds) f.crowds.push_back(measure_crowd(o, n));
    f.rates = measure_rates(o);
    f.scales = measure_scales(o);
    f.cpu = measure_cpu(o, f.server);
    report(o, f);

    // Anything that made the figures unsound fails the run.
    bool sound = true;
    for (const crowd_figures &c : f.crowds)
        for (const play_figures &p : c.rounds) sound = sound && !p.ended && p.frames > 0;
    sound = sound && !f.rates.play.ended;
    for (const rate_figures &r : f.rates.ticks) sound = sound && !r.overflow && r.measured;
    for (const scale_figures &k : f.scales)
        for (const play_figures &p : k.c.rounds) sound = sound && !p.ended && p.frames > 0;
    for (const cpu_figures &c : f.cpu)
        for (const play_figures &p : c.rounds) sound = sound && !p.ended && p.frames > 0;
    if (!sound) fprintf(stderr, "hoplark-measure: play ended early or a tick ran too rarely\n");
    return sound ? 0 : 1;
}
END_OF_MAIN()
