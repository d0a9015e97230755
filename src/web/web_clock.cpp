// web_clock.cpp: the virtual clock (src/vclock) paced by real time. The page has no timer
// thread: at each animation frame every callback due up to performance.now() runs, in due
// order, on the one thread, and the game's loop goes on after them. At most CATCH_UP_MAX is
// caught up at once, so that a stall, or a hidden page that got no animation frames, lets
// the rest of the gap go: the game stands still instead of racing through it (and the
// play loop pauses a match on the focus lost).
#include "web.h"

#include "vclock.h"

#include <emscripten.h>

namespace
{

constexpr int64_t CATCH_UP_MAX = vclock::ms(100);

// Virtual time = real time - offset (timer units); the offset grows by every gap let go and
// by every pause of the clock.
int64_t offset = 0;
int callback_depth = 0;
// The main thread's work from one animation frame to the wait for the next.
double woke_at = -1, work_frames = 0, work_sum = 0, work_max = 0;

int64_t real_now()
{
    return int64_t(emscripten_get_now() * double(vclock::HZ) / 1000.0);
}

// Runs the clock up to real time, at most CATCH_UP_MAX on; while the play loop's pause
// stands the clock still, real time runs on without it.
void catch_up()
{
    const int64_t real = real_now();
    if (vclock::paused()) {
        offset = real - vclock::now();
        return;
    }
    int64_t target = real - offset;
    if (target - vclock::now() > CATCH_UP_MAX) {
        target = vclock::now() + CATCH_UP_MAX;
        offset = real - target;
    }
    vclock::advance_to(target);
}

} // namespace

// The next animation frame, awaited: main stays suspended meanwhile (Asyncify), and the
// page's events run.
// clang-format off
EM_ASYNC_JS(void, await_animation_frame, (), {
    await new Promise(function(resolve) { requestAnimationFrame(resolve); });
});
// clang-format on

void clock_start()
{
    // Before and after every callback call: the callbacks (the control tick's sys_key)
    // read the key state only, as on the desktop's timer thread.
    vclock::set_call_hook([](timer_proc) { callback_depth++; });
    vclock::set_after_call_hook([](timer_proc) { callback_depth--; });
    offset = real_now() - vclock::now();
}

bool clock_in_callback()
{
    return callback_depth > 0;
}

void clock_next_frame()
{
    if (woke_at >= 0) {
        const double w = emscripten_get_now() - woke_at;
        work_frames++;
        work_sum += w;
        work_max = w > work_max ? w : work_max;
    }
    await_animation_frame();
    woke_at = emscripten_get_now();
    pad_poll(keyboard_focused_now());
    catch_up();
}

void clock_rest(int ms)
{
    vclock::advance(vclock::ms(ms));
    while (real_now() - offset < vclock::now()) clock_next_frame();
}

double clock_work(int what)
{
    switch (what) {
    case 0:
        return work_frames;
    case 1:
        return work_sum;
    case 2:
        return work_max;
    default:
        work_frames = work_sum = work_max = 0;
        return 0;
    }
}
