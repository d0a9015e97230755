#!/bin/bash
# The "go" sample is heard when the menu of a match appears: the game's audio, captured
# through a private ALSA configuration that writes the default output to a file,
# contains the sample (at the mixer's half amplitude for a centred sample).
source "${HOPLARK_E2E_LIB:?}" || exit 1

capture_audio "$WORK/capture.raw"

start_game
sleep 2
exit_game
[[ -s "$WORK/capture.raw" ]] || fail "no audio was captured (the game found no sound device)"

python3 - "$WORK/capture.raw" "$HOPLARK_BUILD/assets/stage/go.wav" <<'PY' || fail "the go sample was not heard"
import array, sys, wave
cap = array.array('h'); cap.frombytes(open(sys.argv[1], 'rb').read())
left = cap[0::2]
with wave.open(sys.argv[2]) as w:
    assert w.getnchannels() == 1 and w.getsampwidth() == 2 and w.getframerate() == 44100
    ref = array.array('h'); ref.frombytes(w.readframes(w.getnframes()))
# Where the sample's first loud frame lands in the capture.
def first_loud(xs, level):
    return next(i for i, x in enumerate(xs) if abs(x) >= level)
r0 = first_loud(ref, 2000)
c0 = first_loud(left, 1000)
best = 0.0
for shift in range(-4, 5):
    pairs = [(ref[r0 + k] / 2.0, left[c0 + shift + k]) for k in range(0, len(ref) - r0 - 8)
             if 0 <= c0 + shift + k < len(left)]
    if len(pairs) < 0.9 * (len(ref) - r0):
        continue
    num = sum(a * b for a, b in pairs)
    den = (sum(a * a for a, _ in pairs) * sum(b * b for _, b in pairs)) ** 0.5
    best = max(best, num / den if den else 0.0)
print("correlation with the go sample: %.4f" % best)
sys.exit(0 if best > 0.95 else 1)
PY
echo "ok"
