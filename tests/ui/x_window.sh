# What the tests of the real window under Xvfb share; sourced, with $work set to the test's folder.

# The program's settings and its unsaved exploration go to the test's folder, never the user's.
export XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"

fail() { echo "FAIL: $*" >&2; exit 1; }

# The window of the program, once it is shown.
find_window() {
    timeout 20 xdotool search --sync --onlyvisible --name Kelvarin | head -n1
}

# The form lies below the menu bar: its first row is the first one in the window's blue-grey.
form_top() {
    import -window "$1" "$work/top.png"
    convert "$work/top.png" -crop 1x80+2+0 +repage txt:- | grep -in '#A0AFB8' | head -n1 | cut -d: -f1 \
        | awk '{print $1 - 2}'
}

# A point of the form, as window coordinates, once $top holds form_top's answer.
at() { echo "$1" $(($2 + top)); }

# The 500 x 500 picture of window $1 as shown, into file $2; picture pixel (x, y) lies at form
# position (16 + x, 16 + y), and no window manager adds a frame.
grab_picture() {
    import -window "$1" "$work/grabbed.png"
    convert "$work/grabbed.png" -crop 500x500+16+$((16 + top)) +repage "$2"
}

# How many pixels of two pictures differ.
pixels_differing() {
    compare -metric AE "$1" "$2" null: 2>&1 || true
}
