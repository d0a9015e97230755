#!/usr/bin/python3
# saver_service.py LOG: a stand-in for the desktop's screen saver service
# (org.freedesktop.ScreenSaver) on a test's private session bus. Each call is appended to
# LOG as one tab-separated line, "Inhibit COOKIE APP REASON" or "UnInhibit COOKIE", and
# "ready" is written first once the service's name is owned. Cookies start at a random
# number, so a caller cannot pass by sending a constant.
import random
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

IFACE = "org.freedesktop.ScreenSaver"
log = open(sys.argv[1], "a", buffering=1)


class Saver(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/ScreenSaver")
        self.next = random.randint(1000, 1000000)

    @dbus.service.method(IFACE, in_signature="ss", out_signature="u")
    def Inhibit(self, app, reason):
        self.next += 1
        log.write("Inhibit\t%d\t%s\t%s\n" % (self.next, app, reason))
        return self.next

    @dbus.service.method(IFACE, in_signature="u", out_signature="")
    def UnInhibit(self, cookie):
        log.write("UnInhibit\t%d\n" % cookie)


dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
saver = Saver(bus)
name = dbus.service.BusName(IFACE, bus, do_not_queue=True)
log.write("ready\n")
GLib.MainLoop().run()
