// measure_startup.cpp: the start-up phase: the game started afresh in a child process,
// timed from exec to its first menu frame on the X server.
#include "measure.h"
#include "startup.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace measure
{

// The child of one start-up run, exec'd with the CLOCK_MONOTONIC time taken just before
// the exec: the game's start-up, the top of the first match and one menu pass, which
// draws the menu and copies it to the screen. Writes the nanoseconds from exec to the
// frame being on the X server to stdout.
int startup_child(const char *t0_arg)
{
    const int64_t t0 = strtoll(t0_arg, nullptr, 10);
    game_init(1);
    if (!match_begin()) game_fail("out of memory for the score popups");
    if (menu_pass() != MENU_GOING) game_fail("the first menu pass did not draw the menu");
    x_sync();
    const int64_t t1 = now_ns();
    printf("%" PRId64 "\n", t1 - t0);
    fflush(stdout);
    return 0;
}

// One start-up run: fork, take the time, exec this program in child mode with its stderr
// discarded (the sound system may complain there when there is no sound card); returns
// exec to first frame in milliseconds.
double startup_run()
{
    int fd[2];
    if (pipe(fd) != 0) game_fail("measure: pipe failed");
    const pid_t pid = fork();
    if (pid < 0) game_fail("measure: fork failed");
    if (pid == 0) {
        dup2(fd[1], 1);
        close(fd[0]);
        close(fd[1]);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 2);
        char t0[32];
        snprintf(t0, sizeof t0, "%" PRId64, now_ns());
        char name[] = "hoplark-measure", mode[] = "--startup-child";
        char *args[] = {name, mode, t0, nullptr};
        execv("/proc/self/exe", args);
        _exit(127);
    }
    close(fd[1]);
    std::string out;
    char b[64];
    ssize_t got;
    while ((got = read(fd[0], b, sizeof b)) > 0 || (got < 0 && errno == EINTR))
        if (got > 0) out.append(b, size_t(got));
    close(fd[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || out.empty())
        game_fail("measure: a start-up run failed (status " + std::to_string(status) + ")");
    return double(strtoll(out.c_str(), nullptr, 10)) / 1e6;
}

} // namespace measure
