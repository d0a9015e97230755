// idle_inhibit_x11.cpp: the desktop's screen blanking held off while a match is played, over
// the session bus (libdbus) or through the X server's screen saver (libXss).
//
// Every cookie the desktop's service grants is given back exactly once, however late it
// comes: an Inhibit is sent without waiting for its answer, and the idle thread reads the
// bus in short steps. An answer slower than fallback_ms leaves the X server's screen saver
// suspended meanwhile; a cookie that comes after its match has ended is given back at
// once. No call to the bus waits longer than its own limit, the connection's greeting
// included (a bus that has stopped answering must not leave play without any hold).
//
// Where waiting is over (an ending process, or an Inhibit unanswered for pending_max_ms),
// the connection is closed instead: the desktop's services (GNOME's and KDE's
// org.freedesktop.ScreenSaver, and the tests' stand-in) watch the caller's name on the bus
// and drop a caller's inhibits when its connection goes.
#include "idle_inhibit.h"

#include <allegro.h>
#include <xalleg.h>
#include <allegro/platform/aintunix.h>

#include <X11/extensions/scrnsaver.h>
#include <dbus/dbus.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdlib>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <vector>

namespace
{

using clock_type = std::chrono::steady_clock;
using std::chrono::milliseconds;

// What the main thread asks for and what the idle thread has done, under one lock. Made
// once with new and never freed: the idle thread may still run while exit() destroys
// static objects.
struct idle_state {
    std::mutex lock;
    std::condition_variable changed; // either side changed something below
    bool wanted = false;             // a match is being played
    bool closing = false;            // the process ends: hold nothing from now on
    unsigned asked = 0;              // counts the main thread's changes of the two above
    bool released = false;           // closing, and nothing is held or awaited any more
    std::thread::id thread;          // the idle thread
};
idle_state *idle = nullptr;         // written once by the main thread, before `published`
std::atomic<bool> published{false}; // for the other threads that end the process

// The idle thread falls back on the X server's screen saver when the bus has not granted
// an Inhibit this long after play start (connecting and greeting the bus included).
constexpr int fallback_ms = 750;
// An Inhibit still unanswered this long is given up: the connection is closed.
constexpr int pending_max_ms = 60000;
// A message to the bus is written within this long, or the connection is closed.
constexpr int send_ms = 1000;
// The idle thread's step while it waits for the bus.
constexpr int step_ms = 20;

const char *const saver_name = "org.freedesktop.ScreenSaver";
const char *const saver_path = "/org/freedesktop/ScreenSaver";

// The idle thread's own: its connection to the session bus, the Inhibit awaiting its
// answer and since when, the cookies granted and not yet given back, and whether the X
// server's screen saver is suspended.
DBusConnection *bus = nullptr;
DBusPendingCall *pending = nullptr;
clock_type::time_point pending_since;
std::vector<dbus_uint32_t> cookies;
bool x_suspended = false;

// The session bus's address: DBUS_SESSION_BUS_ADDRESS, or the usual socket in
// XDG_RUNTIME_DIR. Never libdbus's autolaunch, which would start a bus of our own.
std::string session_bus_address()
{
    const char *a = getenv("DBUS_SESSION_BUS_ADDRESS");
    if (a && *a) return a;
    const char *dir = getenv("XDG_RUNTIME_DIR");
    if (!dir || !*dir) return "";
    const std::string path = std::string(dir) + "/bus";
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return "";
    char *escaped = dbus_address_escape_value(path.c_str());
    if (!escaped) return "";
    std::string address = std::string("unix:path=") + escaped;
    dbus_free(escaped);
    return address;
}

// Closes the connection: the service drops whatever it granted on it, so the cookies and
// the awaited answer go with it.
void bus_drop()
{
    if (pending) {
        dbus_pending_call_cancel(pending);
        dbus_pending_call_unref(pending);
        pending = nullptr;
    }
    cookies.clear();
    if (!bus) return;
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    bus = nullptr;
}

int ms_until(clock_type::time_point t)
{
    const auto left = std::chrono::duration_cast<milliseconds>(t - clock_type::now()).count();
    return left > 0 ? int(left) : 0;
}

// Reads and writes what is due on the bus, and dispatches what came, without waiting.
// False when the connection is lost.
bool bus_pump()
{
    if (!dbus_connection_read_write(bus, 0)) return false;
    while (dbus_connection_dispatch(bus) == DBUS_DISPATCH_DATA_REMAINS) {
    }
    return dbus_connection_get_is_connected(bus);
}

// Pumps the bus until done() or until `by`, sleeping in poll() on the connection's socket
// in between. libdbus's own blocking calls wait without a limit while the connection is
// being authenticated, so the waiting is done here. False when `by` came first or the
// connection was lost.
template <typename Done> bool bus_wait(clock_type::time_point by, Done done)
{
    int fd = -1;
    if (!dbus_connection_get_socket(bus, &fd)) return false;
    for (;;) {
        if (!bus_pump()) return false;
        if (done()) return true;
        const int left = ms_until(by);
        if (left == 0) return false;
        pollfd p{fd, short(POLLIN | (dbus_connection_has_messages_to_send(bus) ? POLLOUT : 0)), 0};
        poll(&p, 1, std::min(left, step_ms));
    }
}

// Connects to the session bus and greets it (Hello, which names the connection), unless
// connected already, waiting until `by` at most. False when there is no bus or it did not
// answer in time.
bool bus_connect(clock_type::time_point by)
{
    if (bus && dbus_connection_get_is_connected(bus)) return true;
    bus_drop();
    const std::string address = session_bus_address();
    if (address.empty()) return false;
    DBusError err;
    dbus_error_init(&err);
    bus = dbus_connection_open_private(address.c_str(), &err);
    dbus_error_free(&err);
    if (!bus) return false;
    // A bus that goes away must not end the game (libdbus's default for shared buses).
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    if (!bus_wait(by, [] { return dbus_connection_get_is_authenticated(bus); })) {
        bus_drop();
        return false;
    }
    // dbus_bus_register would wait for the bus's answer with no limit of ours.
    DBusMessage *hello = dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS,
                                                      DBUS_INTERFACE_DBUS, "Hello");
    DBusPendingCall *call = nullptr;
    const bool sent =
        hello && dbus_connection_send_with_reply(bus, hello, &call, DBUS_TIMEOUT_INFINITE) && call;
    if (hello) dbus_message_unref(hello);
    bool ok = false;
    if (sent && bus_wait(by, [call] { return dbus_pending_call_get_completed(call); })) {
        DBusMessage *reply = dbus_pending_call_steal_reply(call);
        const char *name = nullptr;
        dbus_error_init(&err);
        ok = reply &&
             dbus_message_get_args(reply, &err, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID) &&
             dbus_bus_set_unique_name(bus, name);
        dbus_error_free(&err);
        if (reply) dbus_message_unref(reply);
    }
    if (call) {
        dbus_pending_call_cancel(call);
        dbus_pending_call_unref(call);
    }
    if (!ok) bus_drop();
    return ok;
}

// Writes what is queued for the bus, for send_ms at most; closes the connection if that
// was not enough.
void bus_flush()
{
    if (bus && !bus_wait(clock_type::now() + milliseconds(send_ms),
                         [] { return !dbus_connection_has_messages_to_send(bus); }))
        bus_drop();
}

DBusMessage *saver_message(const char *method)
{
    return dbus_message_new_method_call(saver_name, saver_path, saver_name, method);
}

// Sends an Inhibit whose answer the idle thread reads later. False when it could not be
// sent.
bool inhibit_send()
{
    DBusMessage *m = saver_message("Inhibit");
    if (!m) return false;
    const char *app = "hoplark", *reason = "playing a match";
    bool ok = dbus_message_append_args(m, DBUS_TYPE_STRING, &app, DBUS_TYPE_STRING, &reason,
                                       DBUS_TYPE_INVALID) &&
              dbus_connection_send_with_reply(bus, m, &pending, DBUS_TIMEOUT_INFINITE) && pending;
    dbus_message_unref(m);
    if (!ok) return false;
    pending_since = clock_type::now();
    bus_flush();
    return pending != nullptr;
}

// Reads what the bus has sent: the Inhibit's answer, a cookie or an error. Returns false
// when the Inhibit failed (an error, the service gone, the connection lost).
bool inhibit_read()
{
    if (!pending) return true;
    // Replies are matched to their calls as they are dispatched.
    if (!bus_pump()) {
        bus_drop();
        return false;
    }
    if (!dbus_pending_call_get_completed(pending)) {
        if (ms_until(pending_since + milliseconds(pending_max_ms)) == 0) {
            bus_drop();
            return false;
        }
        return true;
    }
    DBusMessage *reply = dbus_pending_call_steal_reply(pending);
    dbus_pending_call_unref(pending);
    pending = nullptr;
    if (!reply) return false;
    dbus_uint32_t cookie = 0;
    DBusError err;
    dbus_error_init(&err);
    const bool ok =
        dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
        dbus_message_get_args(reply, &err, DBUS_TYPE_UINT32, &cookie, DBUS_TYPE_INVALID);
    dbus_error_free(&err);
    dbus_message_unref(reply);
    if (ok) cookies.push_back(cookie);
    return ok;
}

// Gives every granted cookie back, without waiting for the answers.
void uninhibit_all()
{
    if (!bus) return;
    for (dbus_uint32_t c : cookies) {
        DBusMessage *m = saver_message("UnInhibit");
        if (!m) continue;
        if (dbus_message_append_args(m, DBUS_TYPE_UINT32, &c, DBUS_TYPE_INVALID)) {
            dbus_message_set_no_reply(m, TRUE);
            dbus_connection_send(bus, m, nullptr);
        }
        dbus_message_unref(m);
    }
    cookies.clear();
    bus_flush();
}

// Suspends the X server's screen saver or lets it run again, under Allegro's display lock.
// False when the server has no MIT-SCREEN-SAVER 1.1 (querying first keeps Xlib from
// printing that the extension is missing).
bool x_saver_suspend(bool on)
{
    bool done = false;
    XLOCK();
    Display *d = _xwin.display;
    int event_base, error_base, major = 0, minor = 0;
    if (d && XScreenSaverQueryExtension(d, &event_base, &error_base) &&
        XScreenSaverQueryVersion(d, &major, &minor) && (major > 1 || (major == 1 && minor >= 1))) {
        XScreenSaverSuspend(d, on ? True : False);
        XFlush(d);
        done = true;
    }
    XUNLOCK();
    return done;
}

// The idle thread, started by the first idle_inhibit_begin and running until the process
// ends. It wakes when the main thread changes what it wants, and every step_ms while an
// answer is awaited; the only thread that speaks to the bus, it takes Allegro's display
// lock for the X server.
void idle_thread()
{
    bool tried = false;     // this match has asked the bus (or found none)
    bool fell_back = false; // this match has tried the X server's screen saver
    clock_type::time_point fall_back_at;
    unsigned seen = 0;
    std::unique_lock<std::mutex> lk(idle->lock);
    for (;;) {
        const bool falling_back = idle->wanted && !idle->closing && tried && !fell_back;
        if (pending || falling_back)
            idle->changed.wait_for(lk, milliseconds(step_ms), [&] { return idle->asked != seen; });
        else
            idle->changed.wait(lk, [&] { return idle->asked != seen; });
        seen = idle->asked;
        const bool want = idle->wanted && !idle->closing;
        const bool closing = idle->closing;
        lk.unlock();

        const bool answered = inhibit_read();
        if (want) {
            if (!tried) {
                tried = true;
                fall_back_at = clock_type::now() + milliseconds(fallback_ms);
                // One Inhibit awaited at a time: a cookie for an earlier match that comes
                // now serves this one.
                if (!pending && !(bus_connect(fall_back_at) && inhibit_send()))
                    fall_back_at = clock_type::now();
            }
            if (!answered) fall_back_at = clock_type::now();
            if (!fell_back && cookies.empty() && ms_until(fall_back_at) == 0) {
                fell_back = true;
                x_suspended = x_saver_suspend(true);
            }
        } else {
            tried = fell_back = false;
            uninhibit_all();
            if (x_suspended) x_saver_suspend(false);
            x_suspended = false;
        }

        lk.lock();
        idle->released = closing && !pending && cookies.empty() && !x_suspended;
        idle->changed.notify_all();
    }
}

void release_at_exit()
{
    idle_inhibit_release_before_exit(500);
}

// Main thread: records a change of what is wanted and wakes the idle thread.
void ask(bool want)
{
    std::lock_guard<std::mutex> lk(idle->lock);
    idle->wanted = want;
    idle->asked++;
    idle->changed.notify_all();
}

} // namespace

void idle_inhibit_begin()
{
    if (!idle) {
        idle = new idle_state;
        std::lock_guard<std::mutex> lk(idle->lock);
        try {
            std::thread t(idle_thread);
            idle->thread = t.get_id();
            t.detach();
        } catch (const std::system_error &) {
            // No thread: nothing is ever held, and the game plays as always.
            idle->released = true;
        }
        atexit(release_at_exit);
        published.store(true, std::memory_order_release);
    }
    ask(true);
}

void idle_inhibit_end()
{
    if (idle) ask(false);
}

void idle_inhibit_release_before_exit(int ms)
{
    if (!published.load(std::memory_order_acquire)) return;
    std::unique_lock<std::mutex> lk(idle->lock);
    if (!idle->closing) {
        idle->closing = true;
        idle->asked++;
        idle->changed.notify_all();
    }
    // The idle thread itself meeting a lost display cannot wait for itself.
    if (std::this_thread::get_id() == idle->thread) return;
    // Whatever is still awaited then goes with the connection when the process ends.
    idle->changed.wait_for(lk, milliseconds(ms), [] { return idle->released; });
}
