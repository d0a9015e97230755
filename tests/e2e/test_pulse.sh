#!/bin/bash
# The game's sound through a PulseAudio sound server, as on most desktops: a private server
# with a null sink (its own runtime folder, so the machine's own session is not touched);
# a match recorded from the sink's monitor is not silent, and nothing reaches stderr
# (ALSA's default device goes to the server through its pulse plugin).
source "${HOPLARK_E2E_LIB:?}" || exit 1

PULSE_PID=""
PAREC_PID=""
stop() { # PID: stops a helper process, if it runs
    [[ -n "$1" ]] || return 0
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
trap 'stop "$PAREC_PID"; stop "$PULSE_PID"; cleanup' EXIT

export XDG_RUNTIME_DIR="$WORK/runtime" HOME="$WORK/home"
mkdir -m 700 "$XDG_RUNTIME_DIR" "$HOME"
unset ALSA_CONFIG_PATH PULSE_SERVER
pulseaudio -n --daemonize=no --exit-idle-time=-1 --load="module-null-sink sink_name=cap" \
    --load=module-native-protocol-unix >"$WORK/pulse.log" 2>&1 &
PULSE_PID=$!
wait_until 20 pactl info >/dev/null 2>&1 || fail "PulseAudio did not start: $(cat "$WORK/pulse.log")"

start_game
parec -d cap.monitor --file-format=wav "$WORK/match.wav" 2>"$WORK/parec.err" &
PAREC_PID=$!
wait_until 10 test -s "$WORK/match.wav" || fail "parec recorded nothing: $(cat "$WORK/parec.err")"

# A match: the tune, a jump or two, Escape, the closing tune on the game-over screen, and
# the recording at least 3 s long (at the server's 16-bit stereo, 44100 Hz; 6 s at less)
# before the game is left.
recorded_3s() { (($(stat -c %s "$WORK/match.wav") >= 44 + 3 * 176400)); }
choose 1 match
press Up 0.3
press Up 0.3
leave_match
wait_until 20 recorded_3s || fail "parec stopped recording: $(cat "$WORK/parec.err")"
exit_game
stop "$PAREC_PID"
PAREC_PID=""
[[ -s "$WORK/stderr" ]] && fail "the game wrote to stderr"

stats="$(sox "$WORK/match.wav" -n stat 2>&1)" || fail "sox could not read the recording: $stats"
length="$(awk '/^Length/ { print $3 }' <<<"$stats")"
rms="$(awk '/^RMS +amplitude/ { print $3 }' <<<"$stats")"
echo "recorded ${length} s, RMS amplitude ${rms}"
awk -v l="$length" -v r="$rms" 'BEGIN { exit !(l >= 2 && r >= 0.001) }' ||
    fail "the recording is silent or too short (length ${length} s, RMS amplitude ${rms})"
echo "ok"
