#!/bin/bash
# synth.sh NAME OUT.wav: synthesises one of the game's sound effects with sox.
#
# Every effect is 16-bit mono at 44100 Hz and exactly as many frames long as the game
# expects. The tones are additive: each partial is a pure sine (swept with its
# fundamental), so no harmonic ever lies above the Nyquist frequency and nothing aliases,
# which sox's own square and sawtooth waves do. finish() then removes any DC offset,
# trims to the exact length, fades in over 2 ms and out at the end (no clicks), and sets
# the peak at -1 dB, near but never at full scale.
set -euo pipefail
name=$1
out=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# sox in repeatable mode, without dither, so that every build makes the same bytes.
sx() { sox -V1 -R -D "$@"; }
gen() { # gen CHANNELS OUT EFFECTS...: synthesise CHANNELS channels from nothing
    local c=$1
    shift
    sx -r 44100 -c "$c" -n -b 16 "$@"
}

# tone OUT LEN F0 F1 SWEEP A1 A2 ...: a tone LEN long whose fundamental goes from F0 to F1
# (SWEEP "/" exponential, ":" linear), partial k at k times the fundamental with amplitude
# Ak; the partials start in phase, so the wave keeps its shape as it sweeps.
tone() {
    local file=$1 len=$2 f0=$3 f1=$4 sweep=$5
    shift 5
    local specs=() mix=() k=0 a
    for a in "$@"; do
        k=$((k + 1))
        specs+=(sine "$(awk -v k=$k -v a="$f0" -v b="$f1" -v s="$sweep" \
            'BEGIN { if (a == b) printf "%g", k * a; else printf "%g%s%g", k * a, s, k * b }')")
        mix+=("${k}v$a")
    done
    local IFS=,
    gen "$k" "$file" synth "$len" "${specs[@]}" remix "${mix[*]}"
}

finish() { # finish IN FRAMES FADE_OUT_FRAMES
    sx "$1" -r 44100 -b 16 -c 1 "$out" highpass 30 pad 0 1 trim 0 "$2"s \
        fade h 96s "$2"s "$3"s gain -n -1
    if [ "$(soxi -s "$out")" != "$2" ]; then
        echo "synth.sh: $name came out $(soxi -s "$out") frames long, not $2" >&2
        exit 1
    fi
}

# The partial recipes: a mellow square (odd partials), a reedy buzz (all partials, falling
# slowly), a soft flute (mostly the fundamental).
square="1 0 0.30 0 0.16 0 0.08"
buzz="1 0.55 0.38 0.26 0.16 0.10"
flute="1 0.18 0.07"

case $name in
die) # 16128 frames: a sad "wah-wah" that sinks two octaves and fades away
    tone "$tmp/a.wav" 16128s 622 156 / $buzz
    sx "$tmp/a.wav" "$tmp/b.wav" tremolo 11 70 lowpass 3200
    finish "$tmp/b.wav" 16128 6000 ;;
go) # 44549 frames: the start jingle, C E G rising quickly to a held C major chord
    parts=()
    for i in 0 1 2; do
        hz=$(awk -v n=$i 'BEGIN { split("523.25 659.26 783.99", f, " "); print f[n + 1] }')
        tone "$tmp/n$i.wav" 0.16 "$hz" "$hz" : $square
        sx "$tmp/n$i.wav" "$tmp/e$i.wav" fade h 0.004 0.16 0.10 vol 0.8 pad "$(awk -v i=$i 'BEGIN { print i * 0.11 }')"
        parts+=("$tmp/e$i.wav")
    done
    # the held chord: C6 on top of C5 E5 G5, with a slow shimmer
    tone "$tmp/c1.wav" 0.68 1046.5 1046.5 : $square
    tone "$tmp/c2.wav" 0.68 523.25 523.25 : $flute
    tone "$tmp/c3.wav" 0.68 659.26 659.26 : $flute
    tone "$tmp/c4.wav" 0.68 783.99 783.99 : $flute
    sx -m "$tmp/c1.wav" "$tmp/c2.wav" "$tmp/c3.wav" "$tmp/c4.wav" "$tmp/ch.wav" \
        tremolo 6 25 fade h 0.004 0.68 0.5 pad 0.33
    # a bass C under the whole jingle
    tone "$tmp/b.wav" 1.0 130.81 130.81 : 1 0.25 0.1
    sx "$tmp/b.wav" "$tmp/bb.wav" fade h 0.004 1.0 0.7 vol 0.6
    sx -m "${parts[@]}" "$tmp/ch.wav" "$tmp/bb.wav" "$tmp/a.wav" lowpass 6000
    finish "$tmp/a.wav" 44549 4000 ;;
jump) # 26835 frames: a quick upward "bwoop" that rings out
    tone "$tmp/a.wav" 0.22 247 988 / $square
    tone "$tmp/b.wav" 0.36 988 1046 / $flute
    sx "$tmp/a.wav" "$tmp/a2.wav" fade h 0.003 0.22 0.02
    sx "$tmp/b.wav" "$tmp/b2.wav" fade h 0.02 0.36 0.34 vol 0.45 pad 0.2
    sx -m "$tmp/a2.wav" "$tmp/b2.wav" "$tmp/c.wav"
    finish "$tmp/c.wav" 26835 6000 ;;
kill) # 10811 frames: a squashy stomp, a falling thump with a short soft crunch on top
    tone "$tmp/t.wav" 10811s 240 50 / 1 0.35 0.12
    sx "$tmp/t.wav" "$tmp/t2.wav" fade h 0.002 10811s 0.2
    gen 1 "$tmp/n.wav" synth 0.05 pinknoise
    sx "$tmp/n.wav" "$tmp/n2.wav" lowpass 2500 highpass 300 fade h 0.001 0.05 0.045 vol 0.5
    tone "$tmp/p.wav" 0.06 900 300 / $flute
    sx "$tmp/p.wav" "$tmp/p2.wav" fade h 0.002 0.06 0.05 vol 0.35
    sx -m "$tmp/t2.wav" "$tmp/n2.wav" "$tmp/p2.wav" "$tmp/a.wav"
    finish "$tmp/a.wav" 10811 3000 ;;
tramp) # 23827 frames: a springy "boing", a rising tone that wobbles as it rings out
    tone "$tmp/a.wav" 23827s 131 392 / $buzz
    sx "$tmp/a.wav" "$tmp/b.wav" tremolo 16 80 lowpass 4000
    finish "$tmp/b.wav" 23827 12000 ;;
*)
    echo "synth.sh: unknown sound $name" >&2
    exit 2 ;;
esac
