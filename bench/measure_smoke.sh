#!/bin/bash
# measure_smoke.sh BIN: a very short run of the measuring program in the tests' X server.
# It must end with status 0 and print its JSON line with every figure there (the figures
# themselves are not judged: the machines are shared and noisy).
set -euo pipefail
bin="${1:?usage: measure_smoke.sh PATH-TO-hoplark-measure}"
export DISPLAY="${HOPLARK_TEST_DISPLAY:?run through scripts/test (needs HOPLARK_TEST_DISPLAY)}"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT

# Two rounds, so that a second match in the same process is played too; the rate phase
# must be long enough for three time ticks (2 s apart; the first one is left out).
status=0
"$bin" --seconds 0.5 --rounds 2 --rate-seconds 7 --startup-runs 2 >"$out" 2>/dev/null || status=$?
if [[ $status -ne 0 ]]; then
    cat "$out"
    echo "FAIL: hoplark-measure ended with status $status" >&2
    exit 1
fi

tail -n1 "$out" | python3 -c '
import json, sys
d = json.loads(sys.stdin.read())
bad = []
def positive(where, v):
    if isinstance(v, bool) or not isinstance(v, (int, float)) or not v > 0:
        bad.append("%s = %r" % (where, v))
su = d.get("startup_ms", {})
for k in ("runs", "median", "p90", "max", "min"):
    positive("startup_ms." + k, su.get(k))
fps = d.get("fps", [])
if sorted(c.get("crowd") for c in fps) != [100, 1000, 100000]:
    bad.append("fps crowds %r" % [c.get("crowd") for c in fps])
for c in fps:
    for k in ("seconds", "rounds", "blit_fps", "play_fps", "play_over_blit", "control_per_s"):
        positive("fps[%s].%s" % (c.get("crowd"), k), c.get(k))
r = d.get("rates", {})
for k in ("crowd", "seconds", "play_fps"):
    positive("rates." + k, r.get(k))
for t in ("tavek_go", "go_zepka", "czas_dodaj"):
    f = r.get(t, {})
    for k in ("calls", "nominal_hz", "rate_hz", "p99_interval_ms"):
        positive("rates.%s.%s" % (t, k), f.get(k))
    dev = f.get("deviation_pct")
    if isinstance(dev, bool) or not isinstance(dev, (int, float)):
        bad.append("rates.%s.deviation_pct = %r" % (t, dev))
sc = d.get("scales", [])
if [f.get("scale") for f in sc] != [1, 2, 3]:
    bad.append("scales %r" % [f.get("scale") for f in sc])
for f in sc:
    if f.get("in_force") is not True:
        bad.append("scale %r not in force" % f.get("scale"))
    for k in ("blit_fps", "play_fps", "blit_ms", "ns_per_pixel", "over_k2_unscaled"):
        positive("scales[%s].%s" % (f.get("scale"), k), f.get(k))
if bad:
    sys.exit("FAIL: missing or non-positive figures: " + ", ".join(bad))
' || { cat "$out"; exit 1; }
echo "hoplark-measure printed every figure"
