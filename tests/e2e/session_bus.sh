# session_bus.sh: a private session bus with a stand-in for the desktop's screen saver
# service, for the end-to-end tests. Sourced after lib.sh (it uses WORK, fail and
# wait_until); the test's EXIT trap calls bus_stop.
#
#   bus_start          starts dbus-daemon on a socket in WORK (no service activation, so
#                      nothing of the machine's own answers on it); sets BUS_ADDRESS
#   saver_start LOG [OPTION...]
#                      starts saver_service.py on it, recording the calls to LOG; the
#                      options are the service's (--delay S, --error)
#   saver_stop         stops the service; the bus keeps running
#   bus_freeze, bus_thaw
#                      stops the bus daemon (SIGSTOP) and lets it go on: connections are
#                      still taken by the system, but nothing answers
#   bus_stop           stops both, if they run (a frozen bus is let go first)

BUS_PID=""
BUS_ADDRESS=""
SAVER_PID=""

bus_start() {
    cat >"$WORK/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$WORK/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    local out
    out="$(dbus-daemon --config-file="$WORK/bus.conf" --fork --print-address=1 --print-pid=1)" ||
        fail "dbus-daemon did not start"
    BUS_ADDRESS="$(sed -n 1p <<<"$out")"
    BUS_PID="$(sed -n 2p <<<"$out")"
    [[ -n "$BUS_ADDRESS" && -n "$BUS_PID" ]] || fail "dbus-daemon printed no address and pid"
}

saver_start() {
    DBUS_SESSION_BUS_ADDRESS="$BUS_ADDRESS" /usr/bin/python3 \
        "$(dirname "${BASH_SOURCE[0]}")/saver_service.py" "$@" 2>"$WORK/saver.err" &
    SAVER_PID=$!
    wait_until 20 grep -qsx ready "$1" ||
        fail "the stand-in screen saver service did not start: $(cat "$WORK/saver.err")"
}

saver_stop() {
    if [[ -n "$SAVER_PID" ]]; then
        kill "$SAVER_PID" 2>/dev/null || true
        wait "$SAVER_PID" 2>/dev/null || true
    fi
    SAVER_PID=""
}

bus_freeze() { kill -STOP "$BUS_PID"; }
bus_thaw() { kill -CONT "$BUS_PID"; }

bus_stop() {
    [[ -n "$BUS_PID" ]] && { kill -CONT "$BUS_PID" 2>/dev/null || true; }
    saver_stop
    [[ -n "$BUS_PID" ]] && { kill "$BUS_PID" 2>/dev/null || true; }
    BUS_PID=""
}
