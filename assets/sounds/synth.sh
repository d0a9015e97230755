#!/bin/bash
# synth.sh NAME OUT.wav: synthesises one of the game's sound effects with sox.
#
# Every effect is 16-bit mono at 44100 Hz and exactly as many frames long as the game
# expects. Each recipe builds the raw sound; finish() then removes any DC offset, sets
# the peak just below full scale, fades in and out over a few milliseconds (no clicks)
# and pads or trims to the exact length.
set -euo pipefail
name=$1
out=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# sox in repeatable mode, without dither, so that every build makes the same bytes.
sx() { sox -R -D "$@"; }
gen() { sx -r 44100 -n -b 16 -c 1 "$@"; }

finish() { # finish IN FRAMES
    local fade_out=$(($2 / 6))
    sx "$1" -r 44100 -b 16 -c 1 "$out" highpass 25 gain -n -1.5 \
        trim 0 "$2"s fade t 64s "$2"s "$fade_out"s
    if [ "$(soxi -s "$out")" != "$2" ]; then
        echo "synth.sh: $name came out $(soxi -s "$out") frames long, not $2" >&2
        exit 1
    fi
}

case $name in
die) # 16128 frames: a sad falling "wah-wah" that sinks away
    gen "$tmp/a.wav" synth 16128s square 880:180 synth 16128s sine amod 18 60 \
        vol 0.5 lowpass 2400
    finish "$tmp/a.wav" 16128 ;;
go) # 44549 frames: a bright rising start jingle, C E G then a held high C
    gen "$tmp/n1.wav" synth 0.12 square 523.25 fade t 0.005 0.12 0.03 vol 0.5
    gen "$tmp/n2.wav" synth 0.12 square 659.25 fade t 0.005 0.12 0.03 vol 0.5
    gen "$tmp/n3.wav" synth 0.12 square 783.99 fade t 0.005 0.12 0.03 vol 0.5
    gen "$tmp/n4.wav" synth 0.7 square 1046.5 synth 0.7 sine amod 7 30 \
        fade t 0.005 0.7 0.5 vol 0.5
    sx "$tmp/n1.wav" "$tmp/n2.wav" "$tmp/n3.wav" "$tmp/n4.wav" "$tmp/seq.wav"
    gen "$tmp/oct.wav" synth 1.05 triangle 261.63 fade t 0.01 1.05 0.6 vol 0.35
    sx -m "$tmp/seq.wav" "$tmp/oct.wav" "$tmp/a.wav" vol 0.7 lowpass 5000
    finish "$tmp/a.wav" 44549 ;;
jump) # 26835 frames: a quick upward "bwoop"
    gen "$tmp/a.wav" synth 26835s square 220:990 vol 0.5 lowpass 3000 \
        fade q 0.004 26835s 0.45
    finish "$tmp/a.wav" 26835 ;;
kill) # 10811 frames: a squashy stomp, a falling thump over a short noise burst
    gen "$tmp/t.wav" synth 10811s sine 320:55 fade t 0.002 10811s 0.2
    gen "$tmp/n.wav" synth 0.06 brownnoise fade t 0.001 0.06 0.05 vol 0.8
    sx -m "$tmp/t.wav" "$tmp/n.wav" "$tmp/a.wav" vol 0.6 lowpass 1800
    finish "$tmp/a.wav" 10811 ;;
tramp) # 23827 frames: a springy "boing" whose pitch wobbles as it rises
    gen "$tmp/a.wav" synth 23827s sine 150:600 synth 23827s sine fmod 12 0 0 30 \
        fade t 0.003 23827s 0.4 vol 0.8
    gen "$tmp/b.wav" synth 23827s triangle 300:1200 synth 23827s sine fmod 12 0 0 30 \
        fade t 0.003 23827s 0.4 vol 0.25
    sx -m "$tmp/a.wav" "$tmp/b.wav" "$tmp/c.wav"
    finish "$tmp/c.wav" 23827 ;;
*)
    echo "synth.sh: unknown sound $name" >&2
    exit 2 ;;
esac
