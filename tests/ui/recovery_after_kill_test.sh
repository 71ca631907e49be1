#!/bin/bash
# The real program killed with SIGKILL after its periodic keeping loses nothing: the next start
# shows the usual empty picture, File > Recover Unsaved Exploration (Alt+F, U) brings back the
# killed session's picture, and Run then paints what chaosgame-render paints for two runs of the
# same vertices. The close afterwards exits with status 0 and keeps the run for recovery.
#
# Usage: recovery_after_kill_test.sh EXPLORER RENDERER CLOSE-HELPER WORK-DIR
set -euo pipefail

if [[ -z "${CGE_INSIDE_XVFB:-}" ]]; then
    exec env CGE_INSIDE_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

explorer=$1 renderer=$2 close_helper=$3 work=$4
rm -rf "$work"
mkdir -p "$work"
source "$(dirname "$0")/x_window.sh"

# The periodic keeping every half second instead of every two minutes.
export CGE_RECOVERY_INTERVAL_MS=500
recovery="$work/state/chaosgame-explorer/recovery.cge"

pid=""
trap '[[ -n "$pid" ]] && kill $pid 2>/dev/null || true' EXIT
start() {
    LC_ALL=en_US.UTF-8 LANG=en_US.UTF-8 "$explorer" >"$work/$1.log" 2>&1 &
    pid=$!
    window=$(find_window) || fail "the window did not appear ($1)"
    sleep 0.5
    top=$(form_top "$window")
    [[ -n "$top" ]] || fail "the form's blue-grey is nowhere near the top of the window ($1)"
    # Away from the picture, so the probe leaves it as it is.
    xdotool mousemove --window "$window" $(at 880 530)
}
# Waits until the recovery file holds $1 iterations.
wait_for_kept() {
    for _ in $(seq 1 100); do
        grep -Eq "\"iterationCount\": *$1[,}]" "$recovery" 2>/dev/null && return 0
        sleep 0.1
    done
    fail "after 10 s the recovery file does not hold $1 iterations"
}
# Waits until the picture on the screen is $1, pixel for pixel.
wait_for_picture() {
    local different=""
    for _ in $(seq 1 50); do
        grab_picture "$window" "$work/shown.png"
        different=$(pixels_differing "$work/shown.png" "$1")
        [[ "$different" == "0" ]] && return 0
        sleep 0.2
    done
    fail "$different pixels of the picture on the screen differ from $(basename "$1") ($2)"
}

vertices=("20,480" "480,480" "250,20")
render_args=()
for v in "${vertices[@]}"; do render_args+=(--vertex "$v"); done
"$renderer" "${render_args[@]}" --runs 1 --png "$work/one-run.png" >/dev/null
"$renderer" "${render_args[@]}" --runs 2 --png "$work/two-runs.png" >/dev/null

start first
grab_picture "$window" "$work/empty.png"
for v in "${vertices[@]}"; do
    x=${v%,*} y=${v#*,}
    xdotool mousemove --window "$window" $(at $((16 + x)) $((16 + y))) click 1
done
xdotool mousemove --window "$window" $(at 580 36) click 1   # "Run"
xdotool mousemove --window "$window" $(at 880 530)
wait_for_picture "$work/one-run.png" "after Run"
wait_for_kept 100000
kill -KILL $pid
status=0
wait $pid || status=$?
[[ $status -eq 137 ]] || fail "the killed program ended with status $status"

start second
# Nothing comes back by itself.
wait_for_picture "$work/empty.png" "at the next start"
xdotool mousemove --window "$window" $(at 880 530) click 1
xdotool key alt+f
sleep 0.5
xdotool key u
wait_for_picture "$work/one-run.png" "after recovering"
xdotool mousemove --window "$window" $(at 580 36) click 1   # "Run"
xdotool mousemove --window "$window" $(at 880 530)
wait_for_picture "$work/two-runs.png" "after recovering and Run"

"$close_helper" "$window"
status=0
wait $pid || status=$?
pid=""
[[ $status -eq 0 ]] || fail "exit status $status after the close"
wait_for_kept 200000

echo "PASS: kept while running, killed, started empty, recovered through the File menu, and Run" \
    "painted what two runs paint; closed with status 0 and the second run kept"
