#!/bin/bash
# The window's sound when its JACK server is killed during a playback, for both outputs on JACK:
# an external MIDI port (--midi-port) and the built-in synthesizer (PortAudio's default output,
# which is JACK's when the machine has no sound card). The program must keep running and exit with
# status 0 on a close request; an external port plays again through a server started anew.
# (PortAudio cannot let go of a JACK stream whose server has gone, so the built-in synthesizer
# stays silent for the rest of the run: see portaudio_device.cpp.)
# The built-in synthesizer's case is skipped (status 77) where PortAudio's default output is not
# JACK's.
# Usage: jack_server_loss_test.sh EXPLORER RENDERER PORT-HOLDER CLOSE-HELPER WORK-DIR
set -euo pipefail

if [[ -z "${CGE_INSIDE_XVFB:-}" ]]; then
    exec env CGE_INSIDE_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

explorer=$1 renderer=$2 holder=$3 close_helper=$4 work=$5
rm -rf "$work"
mkdir -p "$work"
# Waits up to 30 s for a line matching $2 in file $1.
wait_for() {
    for _ in $(seq 1 300); do
        grep -q "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# A server killed with SIGKILL stays in JACK's registry of servers (it has room for eight) until
# one of the same name starts and stops: every server of this test has the same name, and the last
# one is stopped with SIGTERM, which takes it out.
export JACK_DEFAULT_SERVER=chaosgame-explorer-loss-$$
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    if [[ -e /dev/shm/jack-$(id -u)/$JACK_DEFAULT_SERVER ]]; then
        jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r 48000 -p 1024 >"$work/jackd-last.log" 2>&1 &
        local last=$!
        wait_for "$work/jackd-last.log" 'creating dummy driver' || true
        kill "$last" 2>/dev/null || true
        wait "$last" 2>/dev/null || true
    fi
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    for log in "$work"/*.log; do echo "--- $log" >&2; cat "$log" >&2; done
    exit 1
}
# A server and the port of a synthesizer on it; the holder goes with its server.
jackd_pid=0 holder_log=""
start_server() {
    jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r 48000 -p 1024 >"$work/jackd-$1.log" 2>&1 &
    jackd_pid=$!
    pids+=($jackd_pid)
    holder_log="$work/holder-$1.log"
    "$holder" "Kelvarin Keys" Input >"$holder_log" 2>&1 &
    pids+=($!)
    wait_for "$holder_log" '^ready$' || fail "the port holder found no JACK server ($1)"
}

# A square filled by a hundred passes: every pixel of a row has hits, and the notes change from
# one column to the next.
"$renderer" --vertex 0,0 --vertex 499,0 --vertex 0,499 --vertex 499,499 --from 0.40 --to 0.50 --step 0.001 \
    --save "$work/square.cge" >/dev/null

# A point well inside the picture, whatever the height of the menu bar above it.
right_click_a_row() {
    xdotool mousemove --window "$window" 266 300 click 3
    xdotool mousemove --window "$window" 880 560
}

# $1: the case's name; $2: what the holder says once the output plays on its server; $3: whether
# the output must play again through a new server; then the program's switches.
play_and_kill_the_server() {
    local name=$1 heard=$2 again=$3
    shift 3
    start_server "$name-first"
    "$explorer" "$@" "$work/square.cge" >"$work/explorer-$name.log" 2>&1 &
    local pid=$!
    pids+=($pid)
    window=$(timeout 30 xdotool search --sync --onlyvisible --name Kelvarin | head -n1) \
        || fail "the window did not appear ($name)"
    right_click_a_row
    if ! wait_for "$holder_log" "$heard"; then
        [[ $name == built-in ]] && { echo "SKIP: PortAudio's default output is not JACK's here"; exit 77; }
        fail "the playback did not reach the JACK server ($name)"
    fi

    kill -9 "$jackd_pid"
    sleep 2
    kill -0 "$pid" 2>/dev/null || { wait "$pid" || true; fail "the program died with its JACK server ($name)"; }

    # The next sound finds the server that has come back.
    start_server "$name-again"
    right_click_a_row
    if ((again)); then
        wait_for "$holder_log" "$heard" || fail "the program did not play through the JACK server started anew ($name)"
    fi

    "$close_helper" "$window"
    local status=0
    for _ in $(seq 1 200); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "the program did not end after the close request ($name)"
    wait "$pid" || status=$?
    [[ $status -eq 0 ]] || fail "exit status $status after the close request ($name)"
    kill "$jackd_pid" 2>/dev/null || true
    wait "$jackd_pid" 2>/dev/null || true
}

play_and_kill_the_server external '^note-ons' 1 --midi-port kelvarin
play_and_kill_the_server built-in '^playback connected$' 0
echo "PASS: with an external JACK MIDI port and with the built-in synthesizer on JACK, the program lived" \
    "through its server killed during a playback and exited with 0; the port played again through a new server"
