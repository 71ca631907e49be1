#!/bin/bash
# The program in a real X window: three vertices clicked on the picture and their marks looked for
# on the screen, "Run", and the picture on the screen compared pixel for pixel with what
# chaosgame-render paints for the same vertices; the iteration read-out copied through the
# clipboard; a right click and the scan line watched as it grows; then, with two more rows playing
# on top of that one, the window closed like a window manager would close it, and the exit status
# checked. Last, an exploration saved by chaosgame-render after the same run is given on the
# command line: the window must show the same picture.
#
# Usage: real_window_test.sh EXPLORER RENDERER CLOSE-HELPER WORK-DIR [SCREENSHOT-OUT]
set -euo pipefail

if [[ -z "${CGE_INSIDE_XVFB:-}" ]]; then
    exec env CGE_INSIDE_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

explorer=$1 renderer=$2 close_helper=$3 work=$4 screenshot_out=${5:-}
mkdir -p "$work"
rm -rf "$work"/*.png "$work"/explorer.log "$work/config" "$work/state"
source "$(dirname "$0")/x_window.sh"

# English number format, so the read-out has a comma for its thousands.
LC_ALL=en_US.UTF-8 LANG=en_US.UTF-8 "$explorer" >"$work/explorer.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

window=$(find_window) || fail "the window did not appear"
sleep 0.5
top=$(form_top "$window")
[[ -n "$top" ]] || fail "the form's blue-grey is nowhere near the top of the window"

# Picture pixel (x, y) lies at form position (16 + x, 16 + y); no window manager adds a frame.
vertices=("20,480" "480,480" "250,20")
for v in "${vertices[@]}"; do
    x=${v%,*} y=${v#*,}
    xdotool mousemove --window "$window" $(at $((16 + x)) $((16 + y))) click 1
done

# Each vertex mark is a single black pixel, and must be on the screen before any run.
xdotool mousemove --window "$window" $(at 880 530)
sleep 0.3
import -window "$window" "$work/marks.png"
for v in "${vertices[@]}"; do
    x=${v%,*} y=${v#*,}
    colour=$(convert "$work/marks.png" -format "%[hex:p{$((16 + x)),$((16 + top + y))}]" info:)
    [[ "$colour" == "000000" ]] || fail "the mark of vertex ($x, $y) shows #$colour on the screen, not black"
done

xdotool mousemove --window "$window" $(at 580 36) click 1   # "Run"

# The text of the edit box at window position (x, y), through select-all, copy and the clipboard.
read_box() {
    xdotool mousemove --window "$window" $(at "$1" "$2") click 1
    xdotool key --window "$window" ctrl+a ctrl+c
    sleep 0.2
    xclip -o -selection clipboard 2>/dev/null || true
}
grouped() { echo "$1" | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta'; }
iterations=""
for _ in $(seq 1 50); do
    iterations=$(read_box 640 65)   # EditIterations
    [[ "$iterations" == "100,000" ]] && break
    sleep 0.2
done
[[ "$iterations" == "100,000" ]] || fail "EditIterations reads '$iterations', expected '100,000'"

# Away from the picture, so the probe leaves it as it is.
xdotool mousemove --window "$window" $(at 880 530)
sleep 0.3
import -window "$window" "$work/window.png"
convert "$work/window.png" -crop 500x500+16+$((16 + top)) +repage "$work/picture.png"

render_args=()
for v in "${vertices[@]}"; do render_args+=(--vertex "$v"); done
"$renderer" "${render_args[@]}" --png "$work/expected.png" --save "$work/saved.cge" >"$work/render.json"
grep -q '"iterationCount":100000' "$work/render.json" || fail "renderer printed $(cat "$work/render.json")"
max_hits=$(sed -n 's/.*"maxHits":\([0-9]*\).*/\1/p' "$work/render.json")
shown_max=$(read_box 790 65)   # EditMaxHits
[[ "$shown_max" == "$(grouped "$max_hits")" ]] || fail "EditMaxHits reads '$shown_max', the renderer found $max_hits"

different=$(compare -metric AE "$work/picture.png" "$work/expected.png" "$work/difference.png" 2>&1 || true)
[[ "$different" == "0" ]] || fail "$different pixels of the window's picture differ from the renderer's"

if [[ -n "$screenshot_out" ]]; then
    cp "$work/window.png" "$screenshot_out"
fi

# A playback of row 300 at the default 130 ms a column: its white line must grow on the screen.
row=300
white_in_row() {
    convert "$1" -crop 500x1+16+$((16 + top + row)) +repage txt:- | grep -ci '#FFFFFF' || true
}
before=$(white_in_row "$work/window.png")
xdotool mousemove --window "$window" $(at $((16 + 250)) $((16 + row))) click 3
xdotool mousemove --window "$window" $(at 880 530)
sleep 0.6
import -window "$window" "$work/playing-1.png"
sleep 0.6
import -window "$window" "$work/playing-2.png"
first=$(( $(white_in_row "$work/playing-1.png") - before ))
second=$(( $(white_in_row "$work/playing-2.png") - before ))
(( first > 0 && second > first )) \
    || fail "the scan line does not grow on the screen: $first, then $second white pixels in row $row"

# Delay at its longest (typed into its box), two more rows on top of it, then a close request
# during the three: it ends them where they are (a row would take minutes) and closes at once.
xdotool mousemove --window "$window" $(at 657 222) click 1   # the Delay box
xdotool key --window "$window" ctrl+a
xdotool type --window "$window" 500
xdotool key --window "$window" Return
delay=$(read_box 657 222)
[[ "$delay" == "500" ]] || fail "the Delay box reads '$delay' after typing 500"
for nested in 100 200; do
    xdotool mousemove --window "$window" $(at $((16 + 250)) $((16 + nested))) click 3
done
xdotool mousemove --window "$window" $(at 880 530)
sleep 0.3
"$close_helper" "$window"
status=0
for _ in $(seq 1 50); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
done
kill -0 $pid 2>/dev/null && fail "the program did not end after the close request"
wait $pid || status=$?
trap - EXIT
[[ $status -eq 0 ]] || fail "exit status $status"

# The renderer's saved exploration, opened from the command line, shows the same picture.
LC_ALL=en_US.UTF-8 LANG=en_US.UTF-8 "$explorer" "$work/saved.cge" >"$work/explorer-open.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
window=$(find_window) || fail "the window did not appear with an exploration to open"
sleep 0.8
top=$(form_top "$window")
xdotool mousemove --window "$window" $(at 880 530)
sleep 0.3
import -window "$window" "$work/opened.png"
convert "$work/opened.png" -crop 500x500+16+$((16 + top)) +repage "$work/opened-picture.png"
different=$(compare -metric AE "$work/opened-picture.png" "$work/picture.png" null: 2>&1 || true)
[[ "$different" == "0" ]] || fail "$different pixels of the opened exploration's picture differ from the run by hand"
shown_max=$(read_box 790 65)
[[ "$shown_max" == "$(grouped "$max_hits")" ]] || fail "after opening, EditMaxHits reads '$shown_max'"
"$close_helper" "$window"
wait $pid || fail "exit status $? after opening an exploration"
trap - EXIT

echo "PASS: marks on the screen, picture identical to chaosgame-render, iterations $iterations," \
    "maximum $shown_max, scan line $first then $second pixels, closed during three rows with status 0," \
    "the renderer's saved exploration opened from the command line with the same picture (menu bar $top px)"
