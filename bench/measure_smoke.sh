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
# must be long enough for three time ticks (2 s apart; the first one is left out). The CPU
# phase plays at scales 1 and 2, 1000 and 100000 enemies, flat out, at 60 frames a second
# and at the game's default limit.
status=0
"$bin" --seconds 0.5 --rounds 2 --rate-seconds 7 --startup-runs 2 >"$out" 2>/dev/null || status=$?
if [[ $status -ne 0 ]]; then
    cat "$out"
    echo "FAIL: hoplark-measure ended with status $status" >&2
    exit 1
fi

tail -n1 "$out" | /usr/bin/python3 -c '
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
cpu = d.get("cpu", [])
# Flat out, at 60 and at the default: the display rate, 60 on Xvfb, whose modes tell none.
rows = sorted((f.get("scale"), f.get("crowd"), f.get("max_fps"), f.get("display")) for f in cpu)
if rows != sorted((k, n, m, d) for k in (1, 2) for n in (1000, 100000)
                  for m, d in ((0, False), (60, False), (60, True))):
    bad.append("cpu rows %r" % rows)
for f in cpu:
    where = "cpu[%s,%s,%s%s]" % (f.get("scale"), f.get("crowd"), f.get("max_fps"),
                                 " display" if f.get("display") else "")
    if f.get("display") and f.get("display_hz") != 60:
        bad.append("%s.display_hz = %r, not 60 as on Xvfb" % (where, f.get("display_hz")))
    for k in ("fps", "game_cpu_pct"):
        positive(where + "." + k, f.get(k))
    # The X server time is read in 10 ms ticks: a short quiet phase may show none.
    srv = f.get("server_cpu_pct")
    if isinstance(srv, bool) or not isinstance(srv, (int, float)) or srv < 0:
        bad.append("%s.server_cpu_pct = %r" % (where, srv))
    # A load can only slow a loop down: at the limit it never draws more than the limit
    # allows (one pass early at the start of a phase, over half-second phases).
    if f.get("max_fps") == 60 and isinstance(f.get("fps"), (int, float)) and f["fps"] > 64:
        bad.append("%s.fps = %r, above the limit" % (where, f["fps"]))
if bad:
    sys.exit("FAIL: missing, non-positive or unsound figures: " + ", ".join(bad))
' || { cat "$out"; exit 1; }
echo "hoplark-measure printed every figure"
