#!/bin/bash
# The game's audio, captured through a private ALSA configuration that writes the default
# output to a file:
#  - the "go" sample is heard when the menu of a match appears;
#  - a busy two-player match (the tune, "go", both players jumping and running, stomps,
#    the trampolines, a death) never reaches full scale: the mix has headroom;
#  - with no sound device, nothing but one line of the game's own reaches the terminal.
source "${HOPLARK_E2E_LIB:?}" || exit 1

# --- The "go" sample ---------------------------------------------------------------------
capture_audio "$WORK/capture.raw"
# go_heard: the capture so far holds the "go" sample.
go_heard() {
    /usr/bin/python3 - "$WORK/capture.raw" "$HOPLARK_BUILD/assets/stage/go.wav" <<'PY'
import array, sys, wave
cap = array.array('h')
data = open(sys.argv[1], 'rb').read()
cap.frombytes(data[:len(data) // 4 * 4])
left = cap[0::2]
with wave.open(sys.argv[2]) as w:
    assert w.getnchannels() == 1 and w.getsampwidth() == 2 and w.getframerate() == 44100
    ref = array.array('h'); ref.frombytes(w.readframes(w.getnframes()))
# Where the sample's first loud frame lands in the capture.
def first_loud(xs, level):
    return next((i for i, x in enumerate(xs) if abs(x) >= level), None)
r0 = first_loud(ref, 2000)
c0 = first_loud(left, 1000)
if c0 is None:
    sys.exit(1)
best = 0.0
for shift in range(-4, 5):
    pairs = [(ref[r0 + k], left[c0 + shift + k]) for k in range(0, len(ref) - r0 - 8)
             if 0 <= c0 + shift + k < len(left)]
    if len(pairs) < 0.9 * (len(ref) - r0):
        continue
    num = sum(a * b for a, b in pairs)
    den = (sum(a * a for a, _ in pairs) * sum(b * b for _, b in pairs)) ** 0.5
    best = max(best, num / den if den else 0.0)
print("correlation with the go sample: %.4f" % best)
sys.exit(0 if best > 0.95 else 1)
PY
}

start_game
wait_until 15 go_heard >/dev/null || { go_heard; fail "the go sample was not heard"; }
go_heard
grep -v '^hoplark: ' "$WORK/stderr" && fail "lines from a library on stderr (above)"

# --- A busy two-player match ---------------------------------------------------------------
# Both players hold jump and run to and fro for ten seconds (the match may end sooner when
# someone dies); everything from the choice of "2 Players" on is measured.
menu_to 2 || fail "Down did not highlight 2 Players"
start="$(stat -c %s "$WORK/capture.raw")"
choose 2 match
xdotool keydown --window "$WID" Up keydown --window "$WID" w 2>/dev/null || true
for _ in 1 2 3 4 5 6 7; do
    for keys in "Left d" "Right a"; do
        set -- $keys
        xdotool keydown --window "$WID" "$1" keydown --window "$WID" "$2" sleep 0.7 \
            keyup --window "$WID" "$1" keyup --window "$WID" "$2" 2>/dev/null || true
    done
done
xdotool keyup --window "$WID" Up keyup --window "$WID" w 2>/dev/null || true
leave_match
exit_game
/usr/bin/python3 - "$WORK/capture.raw" "$start" <<'PY' || fail "the busy match reached full scale"
import array, math, sys
with open(sys.argv[1], 'rb') as f:
    f.seek(int(sys.argv[2]) // 4 * 4)
    data = f.read()
cap = array.array('h'); cap.frombytes(data[:len(data) // 4 * 4])
assert len(cap) > 44100 * 2 * 5, "less than 5 s of sound captured"
full = sum(1 for x in cap if x >= 32767 or x <= -32767)
peak = max(abs(x) for x in cap)
print("busy match: %.1f s of sound, peak %d (%.1f dBFS), %d samples at full scale"
      % (len(cap) / 88200, peak, 20 * math.log10(max(peak, 1) / 32768), full))
sys.exit(0 if full == 0 else 1)
PY

# --- No sound device -------------------------------------------------------------------------
# ALSA is pointed at a configuration with no usable device: ALSA's own error reports stay
# off the terminal, and the game says once that it plays without sound.
printf 'pcm.!default { type hw card 99 }\nctl.!default { type hw card 99 }\n' >"$WORK/nodevice.conf"
export ALSA_CONFIG_PATH="$WORK/nodevice.conf"
start_game
exit_game
[[ "$(cat "$WORK/stderr")" == "hoplark: no sound device could be opened; playing without sound" ]] ||
    fail "with no sound device the terminal got more or other than the game's one line"
echo "ok"
