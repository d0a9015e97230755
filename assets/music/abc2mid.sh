#!/bin/bash
# abc2mid.sh IN.abc PPQ OUT.mid: turns a tune written in ABC notation into the MIDI file
# the game plays, with exactly PPQ ticks per quarter note.
#
# abc2midi writes 480 ticks per quarter note and starts each note one tick late; the
# tune goes through midicsv, every time is rescaled to PPQ and rounded (which also drops
# that tick), every track ends where the last note ends (so a looped tune has no gap),
# and csvmidi writes the result.
set -euo pipefail
in=$1
ppq=$2
out=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

abc2midi "$in" -o "$tmp/raw.mid" -silent -NGUI >"$tmp/log" 2>&1 || { cat "$tmp/log" >&2; exit 1; }
midicsv "$tmp/raw.mid" "$tmp/raw.csv"
awk -v ppq="$ppq" -F', ' -v OFS=', ' '
    # first pass: the source resolution and the time of the last event
    FNR == NR {
        if ($3 == "Header") src = $6
        else if ($3 != "End_track" && $2 + 0 > last) last = $2 + 0
        next
    }
    # second pass: rescale every time
    {
        if ($3 == "Header") { $6 = ppq; print; next }
        if ($1 + 0 > 0) {
            t = int(($3 == "End_track" ? last : $2) * ppq / src + 0.5)
            $2 = t
        }
        print
    }' "$tmp/raw.csv" "$tmp/raw.csv" >"$tmp/out.csv"
csvmidi "$tmp/out.csv" "$out"
