#!/usr/bin/python3
# saver_service.py LOG [--delay S] [--error]: a stand-in for the desktop's screen saver
# service (org.freedesktop.ScreenSaver) on a test's private session bus. Each event is
# appended to LOG as one tab-separated line:
#   ready                         the service's name is owned
#   Asked     APP REASON          an Inhibit came in
#   Inhibit   COOKIE APP REASON   a cookie was granted (--delay S seconds after Asked)
#   Refused   APP REASON          the answer was an error (--error)
#   UnInhibit COOKIE              a held cookie given back
#   Unknown   COOKIE              an UnInhibit of a cookie not held (given back twice, or
#                                 never granted)
#   Dropped   COOKIE              a held cookie dropped because its caller's connection
#                                 closed, as the desktops' own services do
# Cookies start at a random number, so a caller cannot pass by sending a constant.
import random
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

IFACE = "org.freedesktop.ScreenSaver"
log = open(sys.argv[1], "a", buffering=1)
delay = float(sys.argv[sys.argv.index("--delay") + 1]) if "--delay" in sys.argv else 0.0
refuse = "--error" in sys.argv


class Saver(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/ScreenSaver")
        self.bus = bus
        self.next = random.randint(1000, 1000000)
        self.held = {}  # cookie -> the caller's unique name
        bus.add_signal_receiver(self.owner_changed, "NameOwnerChanged", "org.freedesktop.DBus")

    def owner_changed(self, name, old, new):
        if old and not new:
            self.drop(name)

    def drop(self, caller):
        for cookie in [c for c, who in self.held.items() if who == caller]:
            del self.held[cookie]
            log.write("Dropped\t%d\n" % cookie)

    @dbus.service.method(IFACE, in_signature="ss", out_signature="u", sender_keyword="caller",
                         async_callbacks=("answer", "error"))
    def Inhibit(self, app, reason, caller, answer, error):
        log.write("Asked\t%s\t%s\n" % (app, reason))

        def grant():
            if refuse:
                log.write("Refused\t%s\t%s\n" % (app, reason))
                error(dbus.exceptions.DBusException("no inhibits today",
                                                    name=IFACE + ".Error.Refused"))
                return False
            self.next += 1
            self.held[self.next] = caller
            log.write("Inhibit\t%d\t%s\t%s\n" % (self.next, app, reason))
            answer(self.next)
            # A caller gone while it waited: its connection is closed, so its cookie goes.
            if not self.bus.name_has_owner(caller):
                self.drop(caller)
            return False

        if delay > 0:
            GLib.timeout_add(int(delay * 1000), grant)
        else:
            grant()

    @dbus.service.method(IFACE, in_signature="u", out_signature="")
    def UnInhibit(self, cookie):
        if self.held.pop(cookie, None) is None:
            log.write("Unknown\t%d\n" % cookie)
        else:
            log.write("UnInhibit\t%d\n" % cookie)


dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
saver = Saver(bus)
name = dbus.service.BusName(IFACE, bus, do_not_queue=True)
log.write("ready\n")
GLib.MainLoop().run()
