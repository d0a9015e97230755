// measure_cpu.cpp: the processor phase: the processor time the game and the X server
// spend on a second of play, flat out and at a frame limit, by scale and crowd.
#include "measure.h"
#include "display.h"
#include "frame_limit.h"
#include "platform.h"
#include "startup.h"

#include <xalleg.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace measure
{

namespace
{

// The processor time a process has used so far (user and system, every thread), in
// seconds, from /proc/PID/stat (in clock ticks, 10 ms); -1 when it cannot be read.
double process_cpu_seconds(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    FILE *f = fopen(path, "r");
    if (!f) return -1;
    char b[1024];
    const size_t n = fread(b, 1, sizeof b - 1, f);
    fclose(f);
    b[n] = '\0';
    // The name in parentheses may hold spaces; the fields after it start with the third,
    // the state, and utime and stime are the 14th and 15th.
    const char *p = strrchr(b, ')');
    unsigned long long user = 0, sys = 0;
    if (!p ||
        sscanf(p + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &sys) != 2)
        return -1;
    return double(user + sys) / double(sysconf(_SC_CLK_TCK));
}

// This process's processor time so far, every thread, in seconds.
double own_cpu_seconds()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

} // namespace

// The X server's process, from the credentials of this program's connection to it (a
// local socket); 0 when it cannot be told (a connection over the network).
pid_t x_server_pid()
{
    XLOCK();
    const int fd = ConnectionNumber(_xwin.display);
    XUNLOCK();
    ucred c{};
    socklen_t len = sizeof c;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &c, &len) != 0) return 0;
    return c.pid;
}

// The processor time of a second of play, this program's (the game's main and timer
// threads and the sound's) and the X server's, over the play loop's phase, flat out, at
// the frame limit o.cpu_fps and at the game's default limit (the refresh rate of the
// window's monitor, as the game reads it) in turn, for each scale and crowd. The scales
// take turns round by round, as in the scale phase.
std::vector<cpu_figures> measure_cpu(const options &o, pid_t server)
{
    std::vector<cpu_figures> v;
    for (int k : o.cpu_scales)
        for (s32 n : o.cpu_crowds)
            for (int limit : {0, o.cpu_fps, -1}) {
                cpu_figures f;
                f.scale = k;
                f.crowd = n;
                f.max_fps = std::max(limit, 0);
                f.display = limit < 0;
                v.push_back(f);
            }
    for (int r = 0; r < o.rounds; r++)
        for (int k : o.cpu_scales) {
            if (!display_open(k)) game_fail("measure: no window at all");
            const bool in_force = display_scale() == k;
            for (cpu_figures &f : v) {
                if (f.scale != k) continue;
                f.in_force = in_force;
                if (!in_force) continue;
                if (f.display) {
                    frame_limit_default();
                    f.display_hz = double(frame_limit_millihertz()) / 1000;
                    f.max_fps = int(std::lround(f.display_hz));
                } else {
                    frame_limit_set(f.max_fps);
                }
                play_figures p;
                play_match(f.crowd, uint32_t(42 + r), keep_alive_tavek_go, [&] {
                    sys_rest(100);
                    const int64_t t0 = now_ns();
                    const double game0 = own_cpu_seconds();
                    const double server0 = server ? process_cpu_seconds(server) : -1;
                    p = play_loop(o.seconds);
                    const double wall = seconds_since(t0);
                    const double server1 = server ? process_cpu_seconds(server) : -1;
                    f.game.push_back((own_cpu_seconds() - game0) / wall);
                    f.server.push_back(server0 >= 0 && server1 >= 0 ? (server1 - server0) / wall
                                                                    : NAN);
                });
                f.fps.push_back(p.fps);
                f.rounds.push_back(p);
            }
        }
    frame_limit_set(o.max_fps);
    display_open(1);
    return v;
}

} // namespace measure
