// idle_inhibit.cpp: the desktop's screen blanking held off while a match is played, over
// the session bus (libdbus) or through the X server's screen saver (libXss).
#include "idle_inhibit.h"

#include <allegro.h>
#include <xalleg.h>
#include <allegro/platform/aintunix.h>

#include <X11/extensions/scrnsaver.h>
#include <dbus/dbus.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdlib>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <thread>

namespace
{

// How the idle is held off at the moment.
enum class held_by { nothing, bus, x_saver };

// What the main thread asks for and what the idle thread has done, under one lock. Made
// once with new and never freed: the idle thread may still run while exit() destroys
// static objects.
struct idle_state {
    std::mutex lock;
    std::condition_variable changed; // either side changed something below
    bool wanted = false;             // a match is being played
    bool closing = false;            // the process ends: hold nothing from now on
    bool served = false;             // the idle thread has acted on wanted == true
    bool busy = false;               // the idle thread is speaking to the desktop
    held_by how = held_by::nothing;  // what it holds while served
    std::thread::id thread;          // the idle thread
};
idle_state *idle = nullptr;         // written once by the main thread, before `published`
std::atomic<bool> published{false}; // for the other threads that end the process

// A call to the desktop waits this long at most for its answer. The main thread never
// waits for one; an ending process waits for the release only as long as it says.
constexpr int call_timeout_ms = 1000;

const char *const saver_name = "org.freedesktop.ScreenSaver";
const char *const saver_path = "/org/freedesktop/ScreenSaver";

// The idle thread's own connection to the session bus and the cookie of its Inhibit.
DBusConnection *bus = nullptr;
dbus_uint32_t cookie = 0;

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

void bus_drop()
{
    if (!bus) return;
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    bus = nullptr;
}

// Connects to the session bus unless connected already. False when there is none.
bool bus_connect()
{
    if (bus && dbus_connection_get_is_connected(bus)) return true;
    bus_drop();
    const std::string address = session_bus_address();
    if (address.empty()) return false;
    DBusError err;
    dbus_error_init(&err);
    bus = dbus_connection_open_private(address.c_str(), &err);
    if (!bus) {
        dbus_error_free(&err);
        return false;
    }
    // A bus that goes away must not end the game (libdbus's default for shared buses).
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    if (!dbus_bus_register(bus, &err)) {
        dbus_error_free(&err);
        bus_drop();
        return false;
    }
    return true;
}

// Calls a method of the desktop's screen saver service with the given arguments (libdbus
// varargs, ending in DBUS_TYPE_INVALID) and returns its reply, or nullptr.
DBusMessage *saver_call(const char *method, int first_type, ...)
{
    DBusMessage *m = dbus_message_new_method_call(saver_name, saver_path, saver_name, method);
    if (!m) return nullptr;
    va_list args;
    va_start(args, first_type);
    const bool built = dbus_message_append_args_valist(m, first_type, args);
    va_end(args);
    DBusMessage *reply = nullptr;
    if (built) {
        DBusError err;
        dbus_error_init(&err);
        reply = dbus_connection_send_with_reply_and_block(bus, m, call_timeout_ms, &err);
        dbus_error_free(&err);
    }
    dbus_message_unref(m);
    return reply;
}

bool bus_inhibit()
{
    if (!bus_connect()) return false;
    const char *app = "hoplark", *reason = "playing a match";
    DBusMessage *reply =
        saver_call("Inhibit", DBUS_TYPE_STRING, &app, DBUS_TYPE_STRING, &reason, DBUS_TYPE_INVALID);
    if (!reply) return false;
    DBusError err;
    dbus_error_init(&err);
    const bool ok =
        dbus_message_get_args(reply, &err, DBUS_TYPE_UINT32, &cookie, DBUS_TYPE_INVALID);
    dbus_error_free(&err);
    dbus_message_unref(reply);
    return ok;
}

void bus_uninhibit()
{
    if (!bus) return;
    DBusMessage *reply = saver_call("UnInhibit", DBUS_TYPE_UINT32, &cookie, DBUS_TYPE_INVALID);
    if (reply) dbus_message_unref(reply);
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

held_by hold()
{
    if (bus_inhibit()) return held_by::bus;
    if (x_saver_suspend(true)) return held_by::x_saver;
    return held_by::nothing;
}

void release(held_by how)
{
    if (how == held_by::bus) bus_uninhibit();
    if (how == held_by::x_saver) x_saver_suspend(false);
}

// The idle thread, started by the first idle_inhibit_begin and running until the process
// ends: holds or releases whenever what is wanted differs from what it has done, and
// sleeps otherwise. The only thread that speaks to the bus; it takes Allegro's display
// lock for the X server.
void idle_thread()
{
    std::unique_lock<std::mutex> lk(idle->lock);
    for (;;) {
        idle->changed.wait(lk, [] { return (idle->wanted && !idle->closing) != idle->served; });
        const bool want = idle->wanted && !idle->closing;
        const held_by was = idle->how;
        idle->busy = true;
        lk.unlock();
        held_by now = held_by::nothing;
        if (want)
            now = hold();
        else
            release(was);
        lk.lock();
        idle->busy = false;
        idle->served = want;
        idle->how = now;
        idle->changed.notify_all();
    }
}

void release_at_exit()
{
    idle_inhibit_release_before_exit(500);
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
        }
        atexit(release_at_exit);
        published.store(true, std::memory_order_release);
    }
    std::lock_guard<std::mutex> lk(idle->lock);
    idle->wanted = true;
    idle->changed.notify_all();
}

void idle_inhibit_end()
{
    if (!idle) return;
    std::lock_guard<std::mutex> lk(idle->lock);
    idle->wanted = false;
    idle->changed.notify_all();
}

void idle_inhibit_release_before_exit(int ms)
{
    if (!published.load(std::memory_order_acquire)) return;
    std::unique_lock<std::mutex> lk(idle->lock);
    idle->closing = true;
    idle->changed.notify_all();
    // The idle thread itself meeting a lost display cannot wait for itself.
    if (std::this_thread::get_id() == idle->thread) return;
    idle->changed.wait_for(lk, std::chrono::milliseconds(ms),
                           [] { return !idle->served && !idle->busy; });
}
