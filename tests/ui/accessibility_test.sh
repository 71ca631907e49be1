#!/bin/bash
# The program as a screen reader meets it: under Xvfb with an accessibility bus of its own, a
# keyboard-only session (accessible_session.py) reads the accessible tree and the announcements.
#
# Usage: accessibility_test.sh EXPLORER WORK-DIR
set -euo pipefail

if [[ -z "${CGE_INSIDE_SESSION:-}" ]]; then
    exec env CGE_INSIDE_SESSION=1 xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- "$0" "$@"
fi

explorer=$1 work=$2
mkdir -p "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

# The distribution's Python carries pyatspi, whatever python3 comes first on the path.
python=/usr/bin/python3
"$python" -c 'import pyatspi' 2>/dev/null || fail "$python cannot import pyatspi (python3-pyatspi)"

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/bus.log" 2>&1 &
bus=$!
# Settings and an unsaved exploration of the session's own, so no recent file or folder of the
# user's shows up, and the user's unsaved exploration stays as it is.
export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state
rm -rf "$XDG_CONFIG_HOME" "$XDG_STATE_HOME"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LC_ALL=en_US.UTF-8 "$explorer" >"$work/explorer.log" 2>&1 &
pid=$!
trap 'kill $pid $bus 2>/dev/null || true' EXIT

window=$(timeout 20 xdotool search --sync --onlyvisible --name Kelvarin | head -n1) \
    || fail "the window did not appear"
sleep 0.5
"$python" "$(dirname "$0")/accessible_session.py" "$window"
