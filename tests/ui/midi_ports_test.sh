#!/bin/bash
# The MIDI switches against a real MIDI system: a JACK server with no sound card (its dummy
# driver) and one MIDI input port on it, held the way a synthesizer holds one. The port must be
# listed, found by its name in another case, and named with the ports there are when a name
# matches none. The window is not wanted here: without a display the program ends after its
# words about the port.
# Also runs the sound tests of external ports (SOUND-TESTS) while the port is there, so that they
# open a port that exists.
# Usage: midi_ports_test.sh EXPLORER PORT-HOLDER EMPTY-ALSA-CONFIG SOUND-TESTS
set -euo pipefail
explorer=$1 holder=$2 sound_tests=$4
# This test's own server, and no ALSA sequencer, so that its port is the only one.
export JACK_DEFAULT_SERVER=chaosgame-explorer-test-$$
export ALSA_CONFIG_PATH=$3
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    for log in "$work"/*.log; do echo "--- $log" >&2; cat "$log" >&2; done
    exit 1
}

# JACK_DEFAULT_SERVER also tells the server where its own session data lives.
jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r 48000 -p 1024 >"$work/jackd.log" 2>&1 &
pids+=($!)
"$holder" "Kelvarin Keys" Input >"$work/holder.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 400); do
    grep -q '^ready$' "$work/holder.log" && break
    kill -0 "${pids[1]}" 2>/dev/null || break
    sleep 0.1
done
grep -q '^ready$' "$work/holder.log" || fail "the port holder found no JACK server"

list=$("$explorer" --list-midi-ports 2>"$work/list.log")
[[ "$list" == "Kelvarin Keys:Input" ]] || fail "--list-midi-ports printed '$list'"
[[ ! -s "$work/list.log" ]] || fail "--list-midi-ports complained with a port there"

no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
status=0
"${no_display[@]}" "$explorer" --midi-port "kelvarin KEYS" 2>"$work/match.log" || status=$?
[[ $status -eq 1 ]] || fail "--midi-port 'kelvarin KEYS' ended with status $status, not the 1 of no display"
grep -q "MIDI output port" "$work/match.log" && fail "--midi-port 'kelvarin KEYS' did not find Kelvarin Keys:Input"

status=0
"${no_display[@]}" "$explorer" --midi-port Nowhere 2>"$work/miss.log" || status=$?
[[ $status -eq 1 ]] || fail "--midi-port Nowhere ended with status $status, not the 1 of no display"
expected='chaosgame-explorer: no MIDI output port'"'"'s name contains "Nowhere"; the built-in synthesizer plays instead.
The MIDI output ports are:
  Kelvarin Keys:Input'
[[ "$(head -n 3 "$work/miss.log")" == "$expected" ]] || fail "--midi-port Nowhere said something else"
CGE_EXPECT_MIDI_PORT="Kelvarin Keys:Input" "$sound_tests" --gtest_filter='ExternalMidiPorts.*' \
    >"$work/sound-tests.log" 2>&1 || fail "the external-port sound tests failed with the port there"

echo "PASS: Kelvarin Keys:Input listed, opened by the sound tests, found as 'kelvarin KEYS', and named when 'Nowhere' matched nothing"
